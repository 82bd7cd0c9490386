import { mount, type VueWrapper } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { BoardViewProps } from '../board-gestures';
import { deriveBoardRows } from '../board-rows';
import { at, boardTask } from '../board-test-tasks';
import TaskBoardGanttView from './TaskBoardGanttView.vue';

// "Now": Tuesday 15 December 2026, 10:00.
const NOW = new Date(2026, 11, 15, 10);

function viewProps(overrides: Partial<BoardViewProps> = {}): BoardViewProps {
  const rows = deriveBoardRows([
    boardTask({ id: 'a', title: '评审会', group: '工作', startAt: at(2026, 12, 15, 15), dueAt: at(2026, 12, 15, 16) }),
    boardTask({ id: 'b', title: '去年的事', group: '工作', startAt: at(2025, 1, 1), dueAt: at(2025, 1, 2) }),
    boardTask({
      id: 'c',
      title: '出差',
      group: '工作',
      startAt: at(2026, 12, 14, 9),
      dueAt: at(2026, 12, 16, 18),
      expanded: true,
      subtasks: [
        { id: 's1', name: '订票', completed: true },
        { id: 's2', name: '订酒店', completed: false },
      ],
    }),
  ]);
  return {
    groups: [{ name: '工作', tasks: rows }],
    empty: false,
    visibleFields: ['start', 'status', 'priority'],
    customGrouping: true,
    defaultGroupNames: [],
    createdGroupName: '',
    createdTaskId: '',
    contextTaskId: '',
    excludedParticipantIds: [],
    ...overrides,
  };
}

let wrapper: VueWrapper | undefined;
const scrollCalls: { left: number; behavior?: string }[] = [];

beforeEach(() => {
  // The participant cells read the signed-in user.
  setActivePinia(createPinia());
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
  scrollCalls.length = 0;
  HTMLElement.prototype.scrollTo = function (options?: ScrollToOptions | number) {
    if (typeof options === 'object') scrollCalls.push({ left: options.left ?? 0, behavior: options.behavior });
  } as typeof HTMLElement.prototype.scrollTo;
});
afterEach(() => {
  wrapper?.unmount();
  wrapper = undefined;
  vi.useRealTimers();
});

async function mountGantt(props = viewProps()) {
  wrapper?.unmount();
  wrapper = mount(TaskBoardGanttView, { props, attachTo: document.body });
  await vi.advanceTimersByTimeAsync(0);
  return wrapper;
}

describe('the gantt view', () => {
  test('opens on the month scale scrolled to the today line − 24 px, and every scale change scrolls there again', async () => {
    const view = await mountGantt();
    expect(view.find('.gantt__title').text()).toBe('按月查看任务排期');
    const monthLine = parseFloat(view.find<HTMLElement>('[data-gantt-today-line]').element.style.left);
    expect(scrollCalls.at(-1)?.left).toBeCloseTo(monthLine - 24, 5);

    await view.find('[data-gantt-scale-button="week"]').trigger('click');
    await vi.advanceTimersByTimeAsync(0);
    expect(view.emitted('toast')?.at(-1)).toEqual(['已切换到周视图']);
    expect(view.find('.gantt__title').text()).toBe('按周查看任务排期');
    // Saturday 12 December 00:00 to Saturday 19th: now sits 3 days and 10 hours in.
    expect(scrollCalls.at(-1)).toEqual({ left: 3 * 140 + (10 / 24) * 140 - 24, behavior: 'smooth' });

    await view.find('[data-gantt-scale-button="year"]').trigger('click');
    await vi.advanceTimersByTimeAsync(0);
    expect(view.find('.gantt__title').text()).toBe('按年查看任务排期');
    expect(scrollCalls.at(-1)?.left).toBeCloseTo(parseFloat(view.find<HTMLElement>('[data-gantt-today-line]').element.style.left) - 24, 5);

    await view.find('[data-gantt-today]').trigger('click');
    expect(view.emitted('toast')?.at(-1)).toEqual(['已回到今日']);
    expect(scrollCalls.at(-1)?.behavior).toBe('smooth');
  });

  test('bars: on their dates, hidden outside the range with the title marked, subtask bars at 100% or 0%', async () => {
    const view = await mountGantt();
    await view.find('[data-gantt-scale-button="week"]').trigger('click');
    const bar = view.find<HTMLElement>('[data-gantt-bar="a"]');
    expect([bar.element.style.left, bar.element.style.width]).toEqual(['507.5px', '10px']);
    expect(bar.classes()).toContain('gantt-bar--short');
    expect(bar.text()).toBe('1小时');
    expect(view.find('[data-gantt-bar="b"]').exists()).toBe(false);
    expect(view.find('[data-gantt-task-id="b"] .gantt-task__title').classes()).toContain('gantt-task__title--outside');
    expect(view.findAll('[data-gantt-subtask-bar]').map((subtask) => subtask.text())).toEqual(['100%', '0%']);
  });

  test('a bar click opens the task and marks its rows and bars; the title opens it by Enter too', async () => {
    const view = await mountGantt();
    await view.find('[data-gantt-bar="c"]').trigger('click');
    expect((view.emitted('taskDetail') as [[{ task: { id: string } }]])[0]![0].task.id).toBe('c');
    expect(view.find('[data-gantt-task-id="c"]').classes()).toContain('gantt-task--marked');
    expect(view.find('[data-gantt-bar="c"]').classes()).toContain('gantt-bar--marked');
    expect(view.findAll('.gantt-subtask--marked')).toHaveLength(2);
    await view.find('[data-gantt-task-id="a"] .gantt-task__title').trigger('keydown', { key: 'Enter' });
    expect((view.emitted('taskDetail') as [{ task: { id: string } }][]).map(([gesture]) => gesture.task.id)).toEqual(['c', 'a']);
  });

  test('cells: status opens the status editor, priority cycles; the pencil only explains; right-click opens the menu', async () => {
    const view = await mountGantt();
    await view.find('[data-gantt-task-id="a"] [data-field="status"] button').trigger('click');
    expect(view.emitted('listField')?.[0]?.[0]).toMatchObject({ type: 'status', taskId: 'a' });
    expect(view.emitted('toggleStatus')).toBeUndefined();
    await view.find('[data-gantt-task-id="a"] [data-field="priority"] button').trigger('click');
    expect(view.emitted('cyclePriority')).toEqual([['a']]);
    await view.find('[aria-label="重命名分组"]').trigger('click');
    expect(view.emitted('toast')?.at(-1)).toEqual(['当前按真实任务分组展示']);
    await view.find('[data-gantt-task-id="a"]').trigger('contextmenu');
    expect((view.emitted('taskContext') as [[{ task: { id: string } }]])[0]![0].task.id).toBe('a');
    await view.find('[aria-label="收起工作"]').trigger('click');
    expect(view.find('[data-gantt-task-id="a"]').exists()).toBe(false);
    expect(view.find('[aria-label="展开工作"]').exists()).toBe(true);
  });

  test('rows report their own task: expander, check box, subtask check, rename and right-click', async () => {
    const view = await mountGantt();
    await view.find('[data-gantt-task-id="c"] .gantt-task__expander').trigger('click');
    await view.find('[data-gantt-task-id="a"] .gantt-task__check').trigger('click');
    const subtasks = view.findAll('[data-gantt-subtask]');
    await subtasks[1]!.find('input[type="checkbox"]').trigger('change');
    await subtasks[1]!.find('.gantt-subtask__name').trigger('dblclick');
    const rename = subtasks[1]!.find<HTMLInputElement>('.gantt-subtask__rename');
    await rename.setValue('订民宿');
    await rename.trigger('keydown', { key: 'Enter' });
    await subtasks[0]!.trigger('contextmenu');
    expect(view.emitted('toggleTask')).toEqual([['c']]);
    expect(view.emitted('toggleComplete')).toEqual([['a']]);
    expect(view.emitted('toggleSubtask')).toEqual([['c', 's2']]);
    expect(view.emitted('renameSubtask')).toEqual([[{ taskId: 'c', subtaskId: 's2', title: '订民宿' }]]);
    expect((view.emitted('taskContext') as [[{ task: { id: string } }]])[0]![0].task.id).toBe('c');
  });

  test('each left row sits at its own top, beside its bar on the timeline', async () => {
    const view = await mountGantt();
    const tops = view.findAll<HTMLElement>('.gantt__left-row').map((row) => row.element.style.top);
    // The group row (38 px), then tasks (40 px) and the expanded task's subtasks (34 px).
    expect(tops).toEqual(['0px', '38px', '78px', '118px', '158px', '192px']);
    expect(view.find<HTMLElement>('[data-gantt-bar="c"]').element.style.top).toBe(`${118 + 8}px`);
  });

  test('the name column is 142 px beside fields and 282 px alone; the left part is at least 340 px', async () => {
    const view = await mountGantt(viewProps({ visibleFields: ['status'] }));
    expect(view.find('[role="separator"]').attributes('aria-valuenow')).toBe('142');
    expect(view.find<HTMLElement>('.gantt__left-head').element.style.width).toBe('340px');
    const wide = await mountGantt(viewProps({ visibleFields: ['start', 'due', 'participants', 'status', 'priority', 'subtaskProgress'] }));
    expect(wide.find<HTMLElement>('.gantt__left-head').element.style.width).toBe(`${142 + 64 + 64 + 86 + 54 + 48 + 58 + 6 * 8 + 58}px`);
    const alone = await mountGantt(viewProps({ visibleFields: [] }));
    expect(alone.find('.gantt__left-head').attributes('style')).toContain('grid-template-columns: 282px');
  });
});
