import { mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { deriveBoardRows } from './board-rows';
import { boardTask } from './board-test-tasks';
import type { BoardViewProps } from './board-gestures';
import TaskBoardKanbanView from './TaskBoardKanbanView.vue';
import TaskBoardListView from './TaskBoardListView.vue';

function viewProps(overrides: Partial<BoardViewProps> = {}): BoardViewProps {
  const rows = deriveBoardRows([
    boardTask({ id: 'a', title: '甲', group: '工作', subtasks: [{ id: 's1', name: '子一', completed: false }], expanded: true }),
    boardTask({ id: 'b', title: '乙', group: '工作', notes: '记得带伞' }),
  ]);
  return {
    groups: [{ name: '工作', tasks: rows }],
    empty: false,
    visibleFields: ['start', 'due', 'status', 'priority', 'subtaskProgress', 'notes'],
    customGrouping: true,
    defaultGroupNames: [],
    createdGroupName: '',
    createdTaskId: '',
    contextTaskId: '',
    excludedParticipantIds: [],
    ...overrides,
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('list view', () => {
  test('arrow keys on a separator change the width by 8 px, 24 px with Shift, within the column\'s range', async () => {
    const wrapper = mount(TaskBoardListView, { props: viewProps() });
    const separator = wrapper.findAll('[role="separator"]')[1]!;
    expect(separator.attributes('aria-valuenow')).toBe('132');
    await separator.trigger('keydown', { key: 'ArrowRight' });
    await separator.trigger('keydown', { key: 'ArrowRight', shiftKey: true });
    expect(separator.attributes('aria-valuenow')).toBe('164');
    for (let press = 0; press < 10; press += 1) await separator.trigger('keydown', { key: 'ArrowLeft', shiftKey: true });
    expect(separator.attributes('aria-valuenow')).toBe('92');
    expect(wrapper.emitted('toast')?.at(-1)).toEqual(['已调整「开始时间」列宽']);
  });

  test('the last column has no separator, and the table is as wide as its columns, gaps and 50 px', () => {
    const wrapper = mount(TaskBoardListView, { props: viewProps({ visibleFields: ['status', 'priority'] }) });
    expect(wrapper.findAll('[role="separator"]')).toHaveLength(2);
    expect(wrapper.find('.list-table').attributes('style')).toContain(`min-width: ${370 + 108 + 90 + 2 * 10 + 50}px`);
  });

  test('ticking flashes the row 900 ms when completing and 760 ms when restoring', async () => {
    const wrapper = mount(TaskBoardListView, { props: viewProps() });
    await wrapper.find('[data-board-task-id="b"] .check').trigger('click');
    expect(wrapper.emitted('toggleComplete')).toEqual([['b']]);
    expect(wrapper.find('[data-board-task-id="b"]').classes()).toContain('list-row--flash-done');
    await vi.advanceTimersByTimeAsync(899);
    expect(wrapper.find('[data-board-task-id="b"]').classes()).toContain('list-row--flash-done');
    await vi.advanceTimersByTimeAsync(1);
    expect(wrapper.find('[data-board-task-id="b"]').classes()).not.toContain('list-row--flash-done');

    const done = viewProps();
    done.groups[0]!.tasks[1] = { ...done.groups[0]!.tasks[1]!, mineCompleted: true };
    await wrapper.setProps(done);
    await wrapper.find('[data-board-task-id="b"] .check').trigger('click');
    await vi.advanceTimersByTimeAsync(759);
    expect(wrapper.find('[data-board-task-id="b"]').classes()).toContain('list-row--flash-restore');
    await vi.advanceTimersByTimeAsync(1);
    expect(wrapper.find('[data-board-task-id="b"]').classes()).not.toContain('list-row--flash-restore');
  });

  test('cells: "未设置" for no time, "添加子任务" without subtasks, notes or "添加备注", and the expanded subtasks', () => {
    const props = viewProps();
    props.groups[0]!.tasks[1] = { ...props.groups[0]!.tasks[1]!, startAt: 0 };
    const wrapper = mount(TaskBoardListView, { props });
    const cell = (id: string, field: string) => wrapper.find(`[data-board-task-id="${id}"] [data-field="${field}"]`).text();
    expect(cell('b', 'start')).toBe('未设置');
    expect(cell('b', 'subtaskProgress')).toBe('添加子任务');
    expect(cell('a', 'subtaskProgress')).toBe('0%');
    expect([cell('a', 'notes'), cell('b', 'notes')]).toEqual(['添加备注', '记得带伞']);
    expect(wrapper.find('[data-board-subtask]').text()).toContain('子一');
    expect(wrapper.find('[aria-label="收起子任务"]').exists()).toBe(true);
    expect(wrapper.find('.list-group__count').text()).toBe('2 项');
  });

  test('the empty board says so', () => {
    const wrapper = mount(TaskBoardListView, { props: viewProps({ groups: [], empty: true }) });
    expect(wrapper.text()).toBe('暂无任务，先通过对话创建一个 todo。');
  });

  test('F2 on a group name opens it for renaming; Escape cancels, Enter commits a new name', async () => {
    const wrapper = mount(TaskBoardListView, { props: viewProps(), attachTo: document.body });
    await wrapper.find('.list-group__name').trigger('keydown', { key: 'F2' });
    const box = wrapper.find('.group-rename-box');
    await box.setValue('客户');
    await box.trigger('keydown', { key: 'Escape' });
    expect(wrapper.emitted('renameGroup')).toBeUndefined();
    await wrapper.find('.list-group__name').trigger('keydown', { key: 'Enter' });
    await wrapper.find('.group-rename-box').setValue('客户');
    await wrapper.find('.group-rename-box').trigger('keydown', { key: 'Enter' });
    expect(wrapper.emitted('renameGroup')).toEqual([[{ previousName: '工作', nextName: '客户' }]]);
    wrapper.unmount();
  });

  test('a group drag outside "自定义分组" is refused', async () => {
    const wrapper = mount(TaskBoardListView, { props: viewProps({ customGrouping: false }) });
    await wrapper.find('.list-group__header .drag-handle').trigger('dragstart', { dataTransfer: { setData: vi.fn() } });
    expect(wrapper.emitted('toast')).toEqual([['请先切回自定义分组再拖动分组']]);
  });
});

describe('kanban view', () => {
  test('a card shows its pills, status, progress button and the other fields as lines', () => {
    const wrapper = mount(TaskBoardKanbanView, { props: viewProps({ visibleFields: ['start', 'status', 'priority', 'subtaskProgress', 'notes'] }) });
    const card = wrapper.find('[data-board-task-id="a"]');
    expect(card.find('.kanban-card__times').text()).not.toContain('→');
    expect(card.find('.kanban-card__progress').attributes('aria-label')).toBe('子任务进度 0/1，点击展开');
    expect(card.findAll('.kanban-card__line dt').map((line) => line.text())).toEqual(['优先级', '备注']);
    expect(card.find('.kanban-card__repeat').exists()).toBe(true);
    expect(card.find('.check').attributes('aria-label')).toBe('完成任务');
  });

  test('a group made on the board is highlighted for 900 ms and opened for renaming', async () => {
    const wrapper = mount(TaskBoardKanbanView, { props: viewProps(), attachTo: document.body });
    await wrapper.setProps({ createdGroupName: '工作' });
    await vi.advanceTimersByTimeAsync(0);
    expect(wrapper.find('[data-board-group="工作"]').classes()).toContain('kanban-column--highlighted');
    expect(wrapper.find('.group-rename-box').exists()).toBe(true);
    await vi.advanceTimersByTimeAsync(900);
    expect(wrapper.find('[data-board-group="工作"]').classes()).not.toContain('kanban-column--highlighted');
    wrapper.unmount();
  });
});
