import { describe, expect, it } from 'vitest';
import { FRIEND, NOW, OTHER, USER, boardFixture, flush, serviceTodo } from '../../test-support/board-fixture';
import { serviceId } from '../../test-support/recording-board-service';
import { readCachedTodos } from '../todo-cache';

const T = (n: number) => serviceId('T', n);
const G1 = serviceId('G', 1);
const groups = [{ id: G1, name: '客户跟进', isDefault: false }];
const sentReminderLists = (board: ReturnType<typeof boardFixture>) =>
  board.native.calls.filter(([kind, command]) => kind === 'invoke' && command === 'sync_task_reminders');

describe('createBoardTask', () => {
  it('adds the participants the creation left out and nudges only them', async () => {
    const board = boardFixture({ groups });
    // The service takes only its user's friends as participants on creation.
    board.service.friends.add(FRIEND);
    const id = await board.controller.createBoardTask('季度复盘', {
      participantUserIds: [FRIEND, OTHER, 'not-a-service-id'],
      group: '客户跟进',
      startAt: NOW + 600,
      dueAt: NOW + 4200,
    });
    expect(id).toBe(T(101));
    expect(board.service.requests).toEqual([
      `POST /todos {"name":"季度复盘","priority":"medium","source":"manual","start_at":${NOW + 600},"due_at":${NOW + 4200},"reminder":{"method":"app","remind_at":${NOW + 4200}},"participant_user_ids":["U2","U3"],"group_id":"G1"}`,
      'GET /todos/T101',
      'PUT /todos/T101/participants {"participant_user_ids":["U2","U3"]}',
      'GET /todos/T101',
      'POST /todos/T101/participants/U3/reminders',
    ]);
    expect(board.store.tasks[0]).toMatchObject({ id: T(101), participantUserIds: [FRIEND, OTHER], group: '客户跟进' });
    expect(readCachedTodos().map((todo) => todo.id)).toEqual([T(101)]);
    expect(board.reports).toEqual(['task_created T101']);
    await flush();
    expect(sentReminderLists(board)).toHaveLength(1);
  });

  it('creates the task when the participant step fails and says so', async () => {
    const board = boardFixture();
    board.service.refuse.add('PUT /todos/T101/participants');
    const id = await board.controller.createBoardTask('周报', { participantUserIds: [FRIEND], rawInput: '  明天写周报 ' });
    expect(id).toBe(T(101));
    expect(board.store.tasks[0]).toMatchObject({ title: '周报', rawInput: '明天写周报' });
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 PUT /todos/T101/participants');
  });

  // The service puts a new to-do first in its group, so only a bottom insertion is moved there.
  it.each([
    ['top', ['任务1@未分组', '新@客户跟进', '任务2@客户跟进', '任务3@客户跟进'], []],
    ['bottom', ['任务1@未分组', '任务2@客户跟进', '任务3@客户跟进', '新@客户跟进'], ['POST /todos/T101/move {"previous_todo_id":"T3","next_todo_id":null}']],
  ] as const)('inserts at the %s of its group, on the board and on the service', async (insert, layout, moves) => {
    const board = boardFixture({ todos: [serviceTodo(1), serviceTodo(2, { group_id: G1 }), serviceTodo(3, { group_id: G1 })], groups });
    await board.controller.createBoardTask('新', { groupId: G1 }, { insert });
    expect(board.store.tasks.map((task) => `${task.title}@${task.group}`)).toEqual(layout);
    expect(board.service.requests.filter((request) => request.includes('/move'))).toEqual(moves);
  });

  it('keeps a task created at the bottom when its move is refused, and says so', async () => {
    const board = boardFixture({ todos: [serviceTodo(2, { group_id: G1 })], groups });
    board.service.refuse.add('POST /todos/T101/move');
    expect(await board.controller.createBoardTask('新', { groupId: G1 }, { insert: 'bottom' })).toBe(T(101));
    expect(board.store.tasks.map((task) => task.title)).toEqual(['任务2', '新']);
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 POST /todos/T101/move');
  });

  it('raises a refused creation after showing it, and adds nothing', async () => {
    const board = boardFixture();
    board.service.refuse.add('POST /todos');
    await expect(board.controller.createBoardTask('周报')).rejects.toThrow('服务拒绝 POST /todos');
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 POST /todos');
    expect(board.store.tasks).toEqual([]);
  });

  it('needs a signed-in token', async () => {
    const board = boardFixture({ signedIn: false });
    expect(await board.controller.createBoardTask('周报')).toBeNull();
    expect(board.store.taskBoardRemoteError).toBe('缺少登录 token');
    expect(board.service.requests).toEqual([]);
  });
});

describe('deleteTask', () => {
  it('deletes an own task on the service, in the cache, on the board and in the reminder list', async () => {
    const board = boardFixture({ todos: [serviceTodo(1), serviceTodo(2)] });
    expect(await board.controller.deleteTask(T(1))).toBe(true);
    expect(board.service.requests).toEqual(['DELETE /todos/T1']);
    expect(board.store.tasks.map((task) => task.id)).toEqual([T(2)]);
    expect(readCachedTodos().map((todo) => todo.id)).toEqual([T(2)]);
    await flush();
    expect(sentReminderLists(board)).toHaveLength(1);
  });

  it.each([
    ['a participant (the delete would remove the owner task for everyone)', serviceTodo(1, { user_id: OTHER, participants: [{ user_id: USER }] }), T(1), '无权操作该任务'],
    ['a task of someone else', serviceTodo(1, { user_id: OTHER }), T(1), '无权操作该任务'],
    ['a local task', serviceTodo(1), 'pending_local01', '任务不是后端数据'],
  ])('refuses %s', async (_name, todo, id, text) => {
    const board = boardFixture({ todos: [todo] });
    expect(await board.controller.deleteTask(id)).toBe(false);
    expect(board.store.taskBoardRemoteError).toBe(text);
    expect(board.store.tasks).toHaveLength(1);
    expect(board.service.requests).toEqual([]);
  });

  it('keeps the task when the service refuses', async () => {
    const board = boardFixture({ todos: [serviceTodo(1)] });
    board.service.refuse.add('DELETE /todos/T1');
    expect(await board.controller.deleteTask(T(1))).toBe(false);
    expect(board.store.taskBoardRemoteError).toBe('Delete failed');
    expect(board.store.tasks).toHaveLength(1);
  });
});

describe('board settings', () => {
  it('loads and saves the settings object unchanged', async () => {
    const board = boardFixture();
    expect(await board.controller.loadTaskBoardSettingsRemote()).toEqual({ view: 'list' });
    const settings = { view: 'kanban', filters: { owner: 'me', custom: [1, 2] } };
    expect(await board.controller.saveTaskBoardSettingsRemote(settings)).toEqual(settings);
    expect(board.service.requests).toEqual(['GET /me/task-board-settings', `PATCH /me/task-board-settings ${JSON.stringify(settings)}`]);
  });

  it.each([
    ['GET /me/task-board-settings', 'Load settings failed'],
    ['PATCH /me/task-board-settings', 'Save settings failed'],
  ])('answers null and shows the failure of %s', async (refused, text) => {
    const board = boardFixture();
    board.service.refuse.add(refused);
    const answer = refused.startsWith('GET')
      ? await board.controller.loadTaskBoardSettingsRemote()
      : await board.controller.saveTaskBoardSettingsRemote({ view: 'list' });
    expect(answer).toBeNull();
    expect(board.store.taskBoardRemoteError).toBe(text);
  });
});
