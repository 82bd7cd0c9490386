// The editors over a workspace controller and the recording service: what each choice sends and
// says.
import { beforeEach, describe, expect, it } from 'vitest';
import { NOW, boardFixture, serviceTodo, type BoardFixture } from '../../test-support/board-fixture';
import { serviceId } from '../../test-support/recording-board-service';
import type { DotodoRequest } from '../dotodo-request';
import type { TaskRecord } from '../task-record';
import type { ReminderType, TaskPriority, TaskStatus } from '../task-vocabulary';
import { deriveBoardRow } from '../board/board-rows';
import { useTaskEditors } from './use-task-editors';

const G1 = serviceId('G', 1);

function editorsOver(board: BoardFixture) {
  const toasts: string[] = [];
  const requests: DotodoRequest[] = [];
  const created: string[] = [];
  const say = (kind: string) => (text: string) => toasts.push(`${kind}: ${text}`);
  const state = useTaskEditors({
    store: board.store,
    operations: board.controller,
    toasts: { success: say('success'), info: say('info'), warning: say('warning'), error: say('error') },
    groupNames: () => board.store.taskGroups.map((group) => group.name),
    sharing: () => null,
    nextFrame: (action) => action(),
    dispatchRequest: (request) => requests.push(request),
    nowSeconds: () => NOW,
  });
  return { state, toasts, requests, created };
}

const row = (task: TaskRecord | undefined) => deriveBoardRow(task!, 0);
const click = (target: Element | null = null) => ({ currentTarget: target, target, clientX: 200, clientY: 200, preventDefault: () => undefined }) as unknown as MouseEvent;
const changes = (board: BoardFixture) => board.service.requests.filter((line) => !line.startsWith('GET'));

describe('inline editors', () => {
  let board: BoardFixture;
  beforeEach(() => {
    board = boardFixture({
      todos: [serviceTodo(1, { start_at: NOW - 7200 }), serviceTodo(2, { start_at: NOW - 7200, manual_status: 'blocked' }), serviceTodo(3)],
      groups: [{ id: G1, name: '工作', isDefault: true }],
    });
  });

  it('a due one minute ago makes a waiting task overdue in the same patch', async () => {
    const { state, toasts } = editorsOver(board);
    state.editors.openFieldEditor({ event: click(), type: 'time', taskId: board.task(1)!.id, key: 'dueAt' });
    await state.applyTime(NOW - 60);
    expect(changes(board)).toEqual([
      `PATCH /todos/T1 {"start_at":${NOW - 7200},"due_at":${NOW - 60},"manual_status":"none","reminder":{"method":"app","remind_at":${NOW - 60}}}`,
    ]);
    expect(board.task(1)!.status).toBe('已逾期');
    expect(toasts).toContain('success: 时间已更新');
    expect(state.fieldEditor.value).toBeNull();
  });

  it('a due before a later start moves past the start, and the task keeps waiting', async () => {
    const { state } = editorsOver(board);
    state.editors.openFieldEditor({ event: click(), type: 'time', taskId: board.task(3)!.id, key: 'dueAt' });
    await state.applyTime(NOW - 60);
    expect(changes(board)[0]).not.toContain('manual_status');
    expect([board.task(3)!.dueAt, board.task(3)!.status]).toEqual([NOW + 7200, '待开始']);
  });

  it('a blocked task stays blocked when its due passes', async () => {
    const { state } = editorsOver(board);
    state.editors.openFieldEditor({ event: click(), type: 'time', taskId: board.task(2)!.id, key: 'dueAt' });
    await state.applyTime(NOW - 60);
    expect(changes(board)).toHaveLength(1);
    expect(changes(board)[0]).not.toContain('manual_status');
    expect(board.task(2)!.status).toBe('阻塞中');
  });

  type Editors = ReturnType<typeof editorsOver>['state'];
  it.each<[ 'status' | 'priority' | 'reminder' | 'notes', (state: Editors) => Promise<void>, string, string]>([
    ['status', (state) => state.chooseStatus('进行中' as TaskStatus), 'PATCH /todos/T1 {"manual_status":"none"}', 'success: 状态已改为进行中'],
    ['priority', (state) => state.choosePriority('high' as TaskPriority), 'PATCH /todos/T1 {"priority":"high"}', 'success: 优先级已改为高'],
    ['reminder', (state) => state.chooseReminder('1day' as ReminderType), `PATCH /todos/T1 {"reminder":{"method":"app","remind_at":`, 'success: 提醒方式已改为截止前1天'],
    ['notes', (state) => state.saveNotes('  记得带合同  '), 'PATCH /todos/T1 {"description":"记得带合同"}', 'success: 已保存备注'],
    ['notes', (state) => state.saveNotes('   '), 'PATCH /todos/T1 {"description":""}', 'success: 已清空备注'],
  ])('the %s editor', async (type, choose, request, toast) => {
    const { state, toasts } = editorsOver(board);
    state.editors.openFieldEditor({ event: click(), type, taskId: board.task(1)!.id });
    await choose(state);
    expect(changes(board)[0]).toContain(request);
    expect(toasts).toEqual([toast]);
  });

  it('opening another editor closes the first; the same one again toggles it off', () => {
    const { state } = editorsOver(board);
    const id = board.task(1)!.id;
    state.editors.openFieldEditor({ event: click(), type: 'notes', taskId: id });
    state.editors.openFieldEditor({ event: click(), type: 'priority', taskId: id });
    expect(state.fieldEditor.value?.type).toBe('priority');
    state.editors.openFieldEditor({ event: click(), type: 'priority', taskId: id });
    expect(state.fieldEditor.value).toBeNull();
  });

  it('blocks and unblocks to the remembered status', async () => {
    board = boardFixture({ todos: [serviceTodo(1, { start_at: NOW - 60, due_at: NOW + 60, display_status: 'in_progress' })] });
    const { state, toasts } = editorsOver(board);
    const id = board.task(1)!.id;
    expect(board.task(1)!.status).toBe('进行中');
    await state.toggleBlocked(id);
    expect(board.task(1)!.status).toBe('阻塞中');
    await state.toggleBlocked(id);
    expect(board.task(1)!.status).toBe('进行中');
    expect(toasts).toEqual(['success: 已标记为阻塞中', 'success: 已按时间恢复为进行中']);
    expect(changes(board)).toEqual(['PATCH /todos/T1 {"manual_status":"blocked"}', 'PATCH /todos/T1 {"manual_status":"none"}']);
  });

  it('a participating task is not blocked', async () => {
    board = boardFixture({ todos: [serviceTodo(1, { viewer_role: 'participant', user_id: serviceId('U', 3) })] });
    const { state, toasts } = editorsOver(board);
    await state.toggleBlocked(board.task(1)!.id);
    expect(toasts).toEqual(['warning: 参与任务不能修改状态，只能设置完成']);
    expect(changes(board)).toEqual([]);
  });
});

describe('the context menu', () => {
  let board: BoardFixture;
  beforeEach(() => {
    board = boardFixture({ todos: [serviceTodo(1), serviceTodo(2)] });
  });

  it('deletes on the second click only, and another task disarms it', async () => {
    const { state, toasts } = editorsOver(board);
    const [first, second] = [board.task(1)!, board.task(2)!];
    state.editors.openContextMenu({ event: click(), task: row(first) });
    expect(state.editors.contextTaskId()).toBe(first.id);
    await state.deleteFromMenu();
    expect(state.deleteArmed(first.id)).toBe(true);
    expect(changes(board)).toEqual([]);

    state.editors.openContextMenu({ event: click(), task: row(second) });
    state.editors.openContextMenu({ event: click(), task: row(first) });
    expect(state.deleteArmed(first.id)).toBe(false);
    await state.deleteFromMenu();
    await state.deleteFromMenu();
    expect(changes(board)).toEqual(['DELETE /todos/T1']);
    expect(board.task(1)).toBeUndefined();
    expect(toasts).toEqual(['warning: 再次点击确认删除任务', 'warning: 再次点击确认删除任务', 'success: 已删除任务']);
    expect(state.contextMenu.value).toBeNull();
  });

  it('deleting the task the detail editor shows closes it; a refusal is told', async () => {
    const { state, toasts } = editorsOver(board);
    const first = board.task(1)!;
    state.editors.openTaskDetail({ task: row(first), trigger: null });
    expect(state.editors.detailTaskId?.()).toBe(first.id);
    board.service.refuse.add('DELETE /todos/T1');
    state.editors.openContextMenu({ event: click(), task: row(first) });
    await state.deleteFromMenu();
    await state.deleteFromMenu();
    expect(state.detail.value).toBeNull();
    expect(state.editors.detailTaskId?.()).toBe('');
    // The board shows the store's new error as it appears.
    expect(board.store.taskBoardRemoteError).toBe('Delete failed');
    expect(toasts.at(-1)).toBe('warning: 再次点击确认删除任务');
  });
});

describe('the repeat picker', () => {
  it('monthly opens the dialog for the task, whose rule is then saved', async () => {
    const board = boardFixture({ todos: [serviceTodo(1)] });
    const { state, toasts } = editorsOver(board);
    const task = board.task(1)!;
    state.editors.openRepeatPicker({ event: click(), task: row(task) });
    await state.chooseRepeat('monthly');
    expect(state.customRepeat.value).toMatchObject({ kind: 'monthly', taskId: task.id, rule: { unit: 'month' } });
    await state.saveCustomRepeat({ ...state.customRepeat.value!.rule, monthMode: 'weekday', monthOrdinal: 'last', monthWeekday: '5', endMode: 'count', endCount: 5 });
    expect(changes(board)).toEqual([
      'PATCH /todos/T1 {"repeat_rule":{"repeat_type":"custom","repeat_rule":{"interval":1,"unit":"month","month_mode":"weekday","month_ordinal":"last","month_weekday":5,"ends":{"type":"count","count":5}}}}',
    ]);
    expect(toasts).toEqual(['success: 每月规则已保存']);
  });

  it('an occurrence is refused; the same task again closes the picker; a plain type is set at once', async () => {
    const board = boardFixture({ todos: [serviceTodo(1)] });
    const { state, toasts } = editorsOver(board);
    const task = board.task(1)!;
    state.editors.openRepeatPicker({ event: click(), task: row({ ...task, isRepeatOccurrence: true }) });
    expect(state.repeatPicker.value).toBeNull();
    state.editors.openRepeatPicker({ event: click(), task: row(task) });
    state.editors.openRepeatPicker({ event: click(), task: row(task) });
    expect(state.repeatPicker.value).toBeNull();
    state.editors.openRepeatPicker({ event: click(), task: row(task) });
    await state.chooseRepeat('daily');
    expect(changes(board)[0]).toContain('"repeat_type":"daily"');
    expect(toasts).toEqual(['warning: 周期实例不能修改循环规则，请修改原任务', 'success: 循环创建已改为每天']);
  });
});

describe('按法定节假日调整 in the repeat picker', () => {
  const weekly = (extra: object) => ({ repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], ...extra } });

  it('switching it off sends plain Monday to Friday and keeps the picker open; on again adds the field back', async () => {
    const board = boardFixture({ todos: [serviceTodo(1, { repeat_rule: weekly({ holiday_adjusted: true }) })] });
    const { state } = editorsOver(board);
    state.editors.openRepeatPicker({ event: click(), task: row(board.task(1)) });
    expect(state.repeatPicker.value).toMatchObject({ current: 'workday', holidayAdjusted: true });
    await state.chooseHolidayAdjusted(false);
    expect(state.repeatPicker.value).toMatchObject({ current: 'workday', holidayAdjusted: false });
    expect(board.task(1)).toMatchObject({ repeatType: 'workday', holidayAdjusted: false });
    await state.chooseHolidayAdjusted(true);
    const sent = changes(board).map((line) => JSON.parse(line.slice(line.indexOf('{'))).repeat_rule.repeat_rule);
    expect(sent.map((rule: Record<string, unknown>) => [rule.weekdays, rule.holiday_adjusted])).toEqual([
      [[1, 2, 3, 4, 5], undefined],
      [[1, 2, 3, 4, 5], true],
    ]);
  });

  it('a task that picks 工作日 again follows the holidays; a year not yet published shows its note', async () => {
    const board = boardFixture({ todos: [serviceTodo(1, { repeat_rule: weekly({}) })] });
    const { state } = editorsOver(board);
    state.editors.openRepeatPicker({ event: click(), task: row(board.task(1)) });
    const year = new Date(board.task(1)!.startAt * 1000).getFullYear();
    expect(state.repeatPicker.value).toMatchObject({ holidayAdjusted: false, scheduleNote: `${year} 年节假日安排尚未发布，暂按周一至周五` });
    await state.chooseRepeat('daily');
    state.editors.openRepeatPicker({ event: click(), task: row(board.task(1)) });
    await state.chooseRepeat('workday');
    expect(changes(board)[1]).toContain('"holiday_adjusted":true');
  });

  it('the detail form keeps the choice for a new task', async () => {
    const board = boardFixture({ todos: [], groups: [{ id: G1, name: '工作', isDefault: true }] });
    const { state } = editorsOver(board);
    state.editors.openTaskCreator({ group: '工作', trigger: null, insert: 'bottom' });
    state.openFormRepeat(null);
    await state.chooseRepeat('workday');
    expect(state.form).toMatchObject({ repeatType: 'workday', holidayAdjusted: true });
    state.openFormRepeat(null);
    await state.chooseHolidayAdjusted(false);
    await state.saveDetail();
    const posted = changes(board).find((line) => line.startsWith('POST /todos'))!;
    expect(JSON.parse(posted.slice(posted.indexOf('{'))).repeat_rule).toEqual(weekly({ ends: { type: 'never' } }));
  });
});

describe('the detail editor', () => {
  it('a new task left named empty is saved as 新建任务 without blank subtasks, at its group bottom', async () => {
    const board = boardFixture({ todos: [serviceTodo(1, { group_id: G1 })], groups: [{ id: G1, name: '工作', isDefault: true }] });
    const { state, toasts } = editorsOver(board);
    const made: string[] = [];
    state.editors.openTaskCreator({ group: '工作', trigger: null, insert: 'bottom', created: (id) => made.push(id) });
    expect(state.form).toMatchObject({ title: '新建任务', group: '工作', status: '待开始', priority: 'medium', reminderType: 'due', repeatType: 'single' });
    state.form.title = '   ';
    state.addFormSubtask();
    state.addFormSubtask();
    state.addFormSubtask();
    expect(state.form.subtasks.map((subtask) => subtask.id)).toEqual(expect.arrayContaining([expect.stringMatching(/^draft_subtask_\d+_0$/)]));
    state.form.subtasks[0]!.name = '  买纸  ';
    state.form.subtasks[2]!.name = '   ';
    await state.saveDetail();
    const post = changes(board).find((line) => line.startsWith('POST /todos '))!;
    expect(JSON.parse(post.slice('POST /todos '.length))).toMatchObject({ name: '新建任务', group_id: 'G1', subtasks: [{ name: '买纸' }], source: 'manual' });
    expect(board.store.tasks.at(-1)!.title).toBe('新建任务');
    expect(made).toEqual([board.store.tasks.at(-1)!.id]);
    expect(state.detail.value).toBeNull();
    expect(toasts).toEqual(['success: 已保存新建任务']);
  });

  it('a stored task saves its whole form; a failure keeps the editor open with its input', async () => {
    const board = boardFixture({ todos: [serviceTodo(1, { subtasks: [{ id: serviceId('S', 1), name: '旧', sort_order: 0 }] })] });
    const { state, toasts } = editorsOver(board);
    const trigger = document.createElement('button');
    document.body.append(trigger);
    state.editors.openTaskDetail({ task: row(board.task(1)!), trigger });
    expect(trigger.hasAttribute('data-detail-open')).toBe(true);
    expect(toasts).toEqual(['info: 已打开任务详情']);
    state.form.title = '  新标题 ';
    board.service.refuse.add('PATCH /todos/T1');
    await state.saveDetail();
    expect(state.detail.value).not.toBeNull();
    expect(state.form.title).toBe('新标题');
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 PATCH /todos/T1');

    board.service.refuse.clear();
    await state.saveDetail();
    expect(state.detail.value).toBeNull();
    expect(board.task(1)!.title).toBe('新标题');
    expect(toasts.at(-1)).toBe('success: 已保存任务详情');
    expect(trigger.hasAttribute('data-detail-open')).toBe(false);
    expect(document.activeElement).toBe(trigger);
  });

  it('帮我执行 sends the request for a stored task and refuses the rest', () => {
    const board = boardFixture({ todos: [serviceTodo(1, { source: 'ai' })] });
    const { state, toasts, requests } = editorsOver(board);
    state.editors.openTaskCreator({ group: '', trigger: null, insert: 'top' });
    state.executeDetail();
    const local = { ...board.task(1)!, id: 'pending_abcd1234' } as TaskRecord;
    board.store.tasks.push(local);
    state.editors.openTaskDetail({ task: row(local), trigger: null });
    state.executeDetail();
    board.store.loading = true;
    state.editors.openTaskDetail({ task: row(board.task(1)!), trigger: null });
    state.executeDetail();
    board.store.loading = false;
    state.form.subtasks.push({ id: 'd1', name: ' 准备材料 ', completed: false }, { id: 'd2', name: ' ', completed: false });
    state.executeDetail();
    expect(toasts.filter((text) => text.startsWith('warning'))).toEqual([
      'warning: 请先保存任务后再执行',
      'warning: 任务入库后才能执行',
      'warning: AI 正在处理上一轮对话，请稍后再试',
    ]);
    expect(requests).toHaveLength(1);
    expect(requests[0]).toMatchObject({
      entry: 'task_detail',
      task: { title: '任务1', source: 'ai', label: '到期提醒', subtasks: [{ id: 'd1', name: '准备材料', completed: false }] },
    });
    expect(requests[0]!.id).toMatch(new RegExp(`^dotodo_task_detail_${board.task(1)!.id}_\\d+$`));
  });

  it('the time editor in new-task scope sets the form and its status', async () => {
    const board = boardFixture({ todos: [] });
    const { state, toasts } = editorsOver(board);
    state.editors.openTaskCreator({ group: '', trigger: null, insert: 'top' });
    state.openFormTime('dueAt', null);
    await state.applyTime(NOW - 60);
    expect([state.form.dueAt, state.form.status]).toEqual([NOW - 60, '已逾期']);
    expect(changes(board)).toEqual([]);
    expect(toasts).toEqual(['success: 时间已更新']);
  });
});
