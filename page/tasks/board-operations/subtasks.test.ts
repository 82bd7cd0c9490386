import { describe, expect, it } from 'vitest';
import { NOW, boardFixture, draftOf, serviceTodo } from '../../test-support/board-fixture';
import { serviceId } from '../../test-support/recording-board-service';
import type { ServiceTodo, TaskSubtask } from '../task-record';

const T1 = serviceId('T', 1);
const T5 = serviceId('T', 5);
const O1 = serviceId('O', 1);
const S = (n: number) => serviceId('S', n);
const withSubtasks = (...names: string[]) =>
  serviceTodo(1, { subtasks: names.map((name, index) => ({ id: S(index + 1), name, completed: false, sort_order: index })) });
const sub = (n: number, name: string, completed = false): TaskSubtask => ({ id: S(n), name, completed });

describe('subtasks of a board task', () => {
  it('toggles through the service and shows the reloaded task', async () => {
    const board = boardFixture({ todos: [withSubtasks('写提纲')] });
    await board.controller.toggleSubtask(T1, S(1));
    expect(board.service.requests).toEqual(['PATCH /todos/T1/subtasks/S1 {"completed":true}', 'GET /todos/T1']);
    expect(board.task(1)!.subtasks).toEqual([sub(1, '写提纲', true)]);
  });

  it('adds a trimmed subtask, reloads and unfolds the task', async () => {
    const board = boardFixture({ todos: [withSubtasks()] });
    await board.controller.addSubtask(T1, '  收集数据 ');
    expect(board.service.requests).toEqual(['POST /todos/T1/subtasks {"name":"收集数据"}', 'GET /todos/T1']);
    expect(board.task(1)).toMatchObject({ expanded: true, subtasks: [{ name: '收集数据', completed: false }] });
  });

  it.each([
    ['a blank name', '   ', undefined, '子任务名称不能为空', []],
    ['a refused creation', '收集数据', 'POST /todos/T1/subtasks', '服务拒绝 POST /todos/T1/subtasks', ['POST /todos/T1/subtasks {"name":"收集数据"}', 'GET /todos/T1']],
  ])('raises %s to the caller and shows it', async (_name, name, refused, text, requests) => {
    const board = boardFixture({ todos: [withSubtasks()] });
    if (refused) board.service.refuse.add(refused);
    await expect(board.controller.addSubtask(T1, name)).rejects.toThrow(text);
    expect(board.store.taskBoardRemoteError).toBe(text);
    expect(board.service.requests).toEqual(requests);
  });

  it('sends only the changed fields of a subtask', async () => {
    const board = boardFixture({ todos: [withSubtasks('写提纲')] });
    await board.controller.updateSubtask(T1, S(1), { name: '写大纲', completed: false });
    expect(board.service.requests).toEqual(['PATCH /todos/T1/subtasks/S1 {"name":"写大纲"}', 'GET /todos/T1']);
    board.service.requests.length = 0;
    await board.controller.updateSubtask(T1, S(1), { name: '写大纲' });
    expect(board.service.requests).toEqual([]);
  });

  it.each([
    ['to the end', 0, 2, 'POST /todos/T1/subtasks/S1/move {"previous_subtask_id":"S3","next_subtask_id":null}', ['b', 'c', 'a']],
    ['to the start', 2, 0, 'POST /todos/T1/subtasks/S3/move {"previous_subtask_id":null,"next_subtask_id":"S1"}', ['c', 'a', 'b']],
    ['one down', 0, 1, 'POST /todos/T1/subtasks/S1/move {"previous_subtask_id":"S2","next_subtask_id":"S3"}', ['b', 'a', 'c']],
  ])('moves a subtask %s between its new neighbours', async (_name, from, to, request, order) => {
    const board = boardFixture({ todos: [withSubtasks('a', 'b', 'c')] });
    await board.controller.moveSubtask(T1, from, to);
    expect(board.service.requests).toEqual([request, 'GET /todos/T1']);
    expect(board.task(1)!.subtasks.map((subtask) => subtask.name)).toEqual(order);
  });

  it.each([
    [-1, 0],
    [0, 3],
    [1, 1],
    [0.5, 1],
  ])('sends nothing for a move from %s to %s', async (from, to) => {
    const board = boardFixture({ todos: [withSubtasks('a', 'b', 'c')] });
    await board.controller.moveSubtask(T1, from, to);
    expect(board.service.requests).toEqual([]);
  });

  it('shows a refused move and reloads the task', async () => {
    const board = boardFixture({ todos: [withSubtasks('a', 'b')] });
    board.service.refuse.add('POST /todos/T1/subtasks/S1/move');
    await board.controller.moveSubtask(T1, 0, 1);
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 POST /todos/T1/subtasks/S1/move');
    expect(board.service.requests.at(-1)).toBe('GET /todos/T1');
  });
});

describe('subtasks of a draft card', () => {
  it('adds, renames, ticks and reorders locally and selects the card', async () => {
    const board = boardFixture({ drafts: [draftOf(serviceTodo(7), { id: 'pending_card001', selected: false })] });
    await board.controller.addSubtask('pending_card001');
    await board.controller.addSubtask('pending_card001', '第二步');
    const [first] = board.store.pendingTasks[0]!.subtasks;
    expect(first!.id).toMatch(/^sub_[0-9a-z]{8}$/);
    await board.controller.updateSubtask('pending_card001', first!.id, { name: '第一步' });
    await board.controller.toggleSubtask('pending_card001', first!.id);
    await board.controller.moveSubtask('pending_card001', 0, 1);
    expect(board.store.pendingTasks[0]).toMatchObject({
      selected: true,
      expanded: true,
      subtasks: [{ name: '第二步', completed: false }, { name: '第一步', completed: true }],
    });
    expect(board.service.requests).toEqual([]);
  });
});

describe('saveTaskDetail', () => {
  it('sends the fields, then deletions, then changes and creations in the editor order, then every subtask in its new order', async () => {
    const board = boardFixture({ todos: [withSubtasks('a', 'b', 'c')] });
    const edited = [sub(3, 'c'), { id: 'sub_new00001', name: 'new', completed: false }, sub(1, 'A', true)];
    await board.controller.saveTaskDetail(T1, { title: '新标题', notes: '说明' }, edited);
    expect(board.service.requests).toEqual([
      'PATCH /todos/T1 {"name":"新标题","description":"说明"}',
      'DELETE /todos/T1/subtasks/S2',
      'POST /todos/T1/subtasks {"name":"new"}',
      'PATCH /todos/T1/subtasks/S1 {"name":"A","completed":true}',
      'POST /todos/T1/subtasks/S3/move {"previous_subtask_id":null,"next_subtask_id":"S101"}',
      'POST /todos/T1/subtasks/S101/move {"previous_subtask_id":"S3","next_subtask_id":"S1"}',
      'POST /todos/T1/subtasks/S1/move {"previous_subtask_id":"S101","next_subtask_id":null}',
      'GET /todos/T1',
    ]);
    expect(board.task(1)).toMatchObject({ title: '新标题', subtasks: [sub(3, 'c'), sub(101, 'new'), sub(1, 'A', true)] });
    expect(board.store.taskBoardRemoteError).toBe('');
  });

  it('moves nothing when the order of the subtasks is unchanged', async () => {
    const board = boardFixture({ todos: [withSubtasks('a', 'b')] });
    await board.controller.saveTaskDetail(T1, { title: '任务1' }, [sub(1, 'a'), sub(2, 'b2')]);
    expect(board.service.requests).toEqual([
      'PATCH /todos/T1 {"name":"任务1"}',
      'PATCH /todos/T1/subtasks/S2 {"name":"b2","completed":false}',
      'GET /todos/T1',
    ]);
  });

  it('keeps the view flags of the row through the reload', async () => {
    const board = boardFixture({ todos: [withSubtasks('a')] });
    board.store.tasks[0] = { ...board.store.tasks[0]!, selected: true, expanded: true, applied: true };
    await board.controller.saveTaskDetail(T1, {}, [sub(1, 'a', true)]);
    expect(board.task(1)).toMatchObject({ selected: true, expanded: true, applied: true });
  });

  it('raises a failure after reloading the task and showing the error', async () => {
    const board = boardFixture({ todos: [withSubtasks('a')] });
    board.service.refuse.add('DELETE /todos/T1/subtasks/S1');
    await expect(board.controller.saveTaskDetail(T1, { title: '新' }, [])).rejects.toThrow('服务拒绝');
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 DELETE /todos/T1/subtasks/S1');
    expect(board.service.requests.at(-1)).toBe('GET /todos/T1');
    // The service still holds the subtask, and the reloaded row shows it.
    expect(board.task(1)!.subtasks).toEqual([sub(1, 'a')]);
  });

  it('saves a draft card locally through patchTask', async () => {
    const board = boardFixture({ drafts: [draftOf(serviceTodo(7), { id: 'pending_card001' })] });
    await board.controller.saveTaskDetail('pending_card001', { title: '草稿' }, [{ id: 'sub_a0000001', name: 'x', completed: false }]);
    expect(board.store.pendingTasks[0]).toMatchObject({ title: '草稿', subtasks: [{ name: 'x' }] });
    expect(board.service.requests).toEqual([]);
  });
});

describe('reloading an occurrence', () => {
  it('shows the reloaded template as its next occurrence in the same row', async () => {
    const occurrence: ServiceTodo = {
      id: O1,
      name: '每日站会',
      is_repeat_occurrence: true,
      template_todo_id: T5,
      occurrence_at: NOW + 86_400,
      start_at: NOW + 86_400,
      due_at: NOW + 88_200,
    };
    const template = serviceTodo(5, {
      repeat_rule_id: 'rule',
      repeat_rule: { repeat_type: 'daily', repeat_rule: { interval: 1 } },
      subtasks: [{ id: S(1), name: '签到', completed: false, sort_order: 0 }],
      next_repeat_occurrence: occurrence,
    });
    const board = boardFixture({ todos: [serviceTodo(1), template] });
    const key = `${T5}:${NOW + 86_400}`;
    const before = board.store.tasks.map((task) => task.id);
    await board.controller.toggleSubtask(O1, S(1));
    expect(board.service.requests).toEqual(['PATCH /todos/T5/subtasks/S1 {"completed":true}', 'GET /todos/T5']);
    expect(board.store.tasks.map((task) => task.id)).toEqual(before);
    const row = board.task(5)!;
    expect(row).toMatchObject({ id: O1, isRepeatOccurrence: true, templateTodoId: T5, occurrenceAt: NOW + 86_400, subtasks: [sub(1, '签到', true)] });
    expect(`${row.templateTodoId}:${row.occurrenceAt}`).toBe(key);
  });
});
