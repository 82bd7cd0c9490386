// The editors as the user meets them: the menu's two-step delete, the detail editor's texts and
// its "帮我执行" state, the picker's refusal of a reversed range, and the host wiring the board's
// hooks to them.
import { flushPromises, mount } from '@vue/test-utils';
import { defineComponent, h, inject } from 'vue';
import { afterEach, describe, expect, test } from 'vitest';
import { NOW, USER, boardFixture, serviceTodo } from '../../test-support/board-fixture';
import { TASK_BOARD_EDITORS, type TaskBoardEditors } from '../board/board-editors';
import { deriveBoardRow } from '../board/board-rows';
import { taskFromService, type TaskRecord } from '../task-record';
import { formFromTask, newTaskForm } from './detail-form';
import RepeatPickerPopover from './RepeatPickerPopover.vue';
import TaskContextMenu from './TaskContextMenu.vue';
import TaskDetailEditor from './TaskDetailEditor.vue';
import TaskEditorsHost from './TaskEditorsHost.vue';
import TimePickerPopover from './TimePickerPopover.vue';

afterEach(() => {
  document.body.innerHTML = '';
});

const stored = (id: string, fields = {}): TaskRecord => ({ ...taskFromService(serviceTodo(1, fields), [], USER, NOW), id });

describe('TaskContextMenu', () => {
  test('the delete item reads 确认删除 once armed; Escape and an outside press close the menu', async () => {
    const menu = mount(TaskContextMenu, { props: { left: 10, top: 10, armed: false, canShare: false }, attachTo: document.body });
    expect(menu.findAll('[role="menuitem"]').map((item) => item.text())).toEqual(['编辑', '删除']);
    await menu.setProps({ armed: true, canShare: true });
    expect(menu.findAll('[role="menuitem"]').map((item) => item.text())).toEqual(['编辑', '分享', '确认删除']);
    expect(menu.get('[data-action="delete"]').attributes('title')).toBe('确认删除任务');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    expect(menu.emitted('close')).toHaveLength(2);
    menu.unmount();
  });
});

describe('TaskDetailEditor', () => {
  const mountEditor = (task: TaskRecord | null, assistantBusy = false) =>
    mount(TaskDetailEditor, {
      props: {
        form: task ? formFromTask(task) : newTaskForm('工作', ['工作', '协作任务'], NOW),
        task,
        groupNames: ['工作', '协作任务'],
        assistantBusy,
        saving: false,
        participantsEditable: false,
      },
    });

  test.each([
    ['a new task', null, false, { title: '新建任务', save: '新建任务', source: '手动新建', execute: 'true', hint: '任务保存入库后才能执行' }],
    ['a task without a service id', stored('pending_abcd1234'), false, { title: '任务详情', save: '保存修改', source: '手动创建', execute: 'true', hint: '任务入库后才能执行' }],
    ['a stored task made by the assistant', stored('10000000-0000-4000-8000-000000000001', { source: 'ai' }), false, { title: '任务详情', save: '保存修改', source: 'AI 对话', execute: 'false', hint: '帮我执行' }],
    ['a stored task while the assistant is busy', stored('10000000-0000-4000-8000-000000000001'), true, { execute: 'true', hint: 'AI 正在处理上一轮对话' }],
  ])('%s', (_case, task, busy, expected) => {
    const editor = mountEditor(task, busy);
    const seen = {
      title: editor.get('.detail__title').text(),
      save: editor.get('[data-action="save-detail"]').text(),
      source: editor.get('[data-field="source"]').text(),
      execute: editor.get('[data-action="execute"]').attributes('aria-disabled'),
      hint: editor.get('[data-action="execute"]').attributes('title'),
    };
    expect(seen).toMatchObject(expected);
  });

  test('no subtasks reads its hint; the group list leaves out 协作任务; titles show as text', async () => {
    const editor = mountEditor(stored('10000000-0000-4000-8000-000000000001', { name: '<b>粗体</b>' }));
    expect(editor.text()).toContain('暂无子任务，可在任务卡片中快速添加。');
    expect((editor.get('[data-field="title"]').element as HTMLInputElement).value).toBe('<b>粗体</b>');
    expect(editor.find('b').exists()).toBe(false);
    await editor.get('[aria-label="任务分组"]').trigger('click');
    expect(document.body.textContent).not.toContain('协作任务');
  });
});

describe('TimePickerPopover', () => {
  const trigger = { left: 100, top: 100, bottom: 130, width: 80 };
  const endOf = (date: string) => {
    const [year, month, day] = date.split('-').map(Number) as [number, number, number];
    return new Date(year, month - 1, day, 23, 59).getTime() / 1000;
  };

  test('a date-only end without a time gives 23:59 of that day', async () => {
    const picker = mount(TimePickerPopover, { props: { target: { id: 'end', value: '2026-06-01', kind: '结束', dateOnly: true }, trigger } });
    await picker.get('[data-action="apply-picker"]').trigger('click');
    expect(picker.emitted('pick')).toEqual([[{ seconds: endOf('2026-06-01'), date: '2026-06-01' }]]);
  });

  test('a start after its end is refused and the picker stays open', async () => {
    const peer = new Date(2026, 5, 1, 8, 0).getTime() / 1000;
    const picker = mount(TimePickerPopover, {
      props: { target: { id: 'start', value: '2026年6月1日 09:30', kind: '开始', dateOnly: false, peerValue: peer, peerKind: '结束' }, trigger },
    });
    await picker.get('[data-action="apply-picker"]').trigger('click');
    expect(picker.emitted('refuse')).toEqual([['开始时间不能大于结束时间']]);
    expect([picker.emitted('pick'), picker.emitted('close')]).toEqual([undefined, undefined]);
  });
});

describe('RepeatPickerPopover', () => {
  const place = { left: 10, width: 280, maxHeight: 400, top: 10 };
  const NOTE = '2099 年节假日安排尚未发布，暂按周一至周五';
  test.each([
    ['每天', 'daily', true, NOTE, null, null],
    ['工作日 following the holidays', 'workday', true, null, true, null],
    ['工作日 in a year not yet published', 'workday', true, NOTE, true, NOTE],
    ['plain Monday to Friday', 'workday', false, NOTE, false, null],
  ] as const)('%s: the box and the note', (_name, current, holidayAdjusted, scheduleNote, checked, note) => {
    const picker = mount(RepeatPickerPopover, { props: { place, current, holidayAdjusted, scheduleNote } });
    const box = picker.find('input[type="checkbox"]');
    expect(box.exists() ? [(box.element as HTMLInputElement).checked, box.element.parentElement!.textContent!.trim()] : null).toEqual(
      checked === null ? null : [checked, '按法定节假日调整'],
    );
    expect(picker.find('[role="note"]').exists() ? picker.get('[role="note"]').text() : null).toBe(note);
  });

  test('in the host, switching it off on a 工作日 task sends plain Monday to Friday and leaves the picker open', async () => {
    const rule = { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], holiday_adjusted: true } };
    const board = boardFixture({ todos: [serviceTodo(1, { repeat_rule: rule })] });
    let editors: TaskBoardEditors | null = null;
    const Child = defineComponent({
      setup() {
        editors = inject(TASK_BOARD_EDITORS, null);
        return () => h('div');
      },
    });
    const host = mount(TaskEditorsHost, { props: { operations: board.controller }, slots: { default: () => h(Child) }, attachTo: document.body });
    editors!.openRepeatPicker({ event: new MouseEvent('click'), task: deriveBoardRow(board.task(1)!, 0) });
    await flushPromises();
    const year = new Date(board.task(1)!.startAt * 1000).getFullYear();
    expect(host.get('[role="note"]').text()).toBe(`${year} 年节假日安排尚未发布，暂按周一至周五`);
    await host.get('input[type="checkbox"]').setValue(false);
    await flushPromises();
    const patch = board.service.requests.find((line) => line.startsWith('PATCH'))!;
    expect(JSON.parse(patch.slice(patch.indexOf('{'))).repeat_rule.repeat_rule).not.toHaveProperty('holiday_adjusted');
    expect((host.get('input[type="checkbox"]').element as HTMLInputElement).checked).toBe(false);
    expect(host.find('[role="note"]').exists()).toBe(false);
    expect(board.task(1)!.holidayAdjusted).toBe(false);
    host.unmount();
  });
});

describe('TaskEditorsHost', () => {
  test('provides the board hooks: the detail editor opens for a task, the context menu at the pointer', async () => {
    const board = boardFixture({ todos: [serviceTodo(1)] });
    let editors: TaskBoardEditors | null = null;
    const Child = defineComponent({
      setup() {
        editors = inject(TASK_BOARD_EDITORS, null);
        return () => h('div', { class: 'child' });
      },
    });
    const host = mount(TaskEditorsHost, { props: { operations: board.controller }, slots: { default: () => h(Child) }, attachTo: document.body });
    const task = deriveBoardRow(board.task(1)!, 0);
    editors!.openTaskDetail({ task, trigger: null });
    await flushPromises();
    await new Promise((resolve) => setTimeout(resolve, 0));
    await flushPromises();
    expect(host.find('[data-editor="detail"]').exists()).toBe(true);
    expect((host.get('[data-field="title"]').element as HTMLInputElement).value).toBe('任务1');
    await host.get('.detail__close').trigger('click');
    expect(host.find('[data-editor="detail"]').exists()).toBe(false);

    editors!.openContextMenu({ event: new MouseEvent('contextmenu', { clientX: 2000, clientY: 20 }), task });
    await flushPromises();
    expect(host.get('[role="menu"]').attributes('style')).toContain(`left: ${window.innerWidth - 132 - 10}px`);
    expect(editors!.contextTaskId()).toBe(task.id);
    host.unmount();
  });
});
