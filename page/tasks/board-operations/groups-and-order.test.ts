import { describe, expect, it } from 'vitest';
import { OTHER, USER, boardFixture, flush, serviceTodo } from '../../test-support/board-fixture';
import { serviceId } from '../../test-support/recording-board-service';
import type { TaskGroup } from '../task-record';

const T = (n: number) => serviceId('T', n);
const G1 = serviceId('G', 1);
const G2 = serviceId('G', 2);
const groups: TaskGroup[] = [
  { id: serviceId('G', 9), name: '默认', isDefault: true },
  { id: G1, name: '客户跟进', isDefault: false },
  { id: G2, name: '内容创作', isDefault: false },
];
const inGroup = (n: number, groupId: string | null) => serviceTodo(n, { group_id: groupId });
const layout = (board: ReturnType<typeof boardFixture>) => board.store.tasks.map((task) => `${task.title}@${task.group}`);

describe('groups', () => {
  it.each([
    ['a new name', ' 周会 ', ['POST /todo-groups {"name":"周会"}'], { name: '周会', isDefault: false }],
    ['the name of an existing group', '客户跟进', [], groups[1]],
    ['a blank name', '  ', [], null],
  ])('createTaskGroup with %s', async (_name, name, requests, answer) => {
    const board = boardFixture({ groups });
    const group = await board.controller.createTaskGroup(name);
    expect(group === null ? null : { ...group }).toEqual(answer === null ? null : expect.objectContaining(answer));
    expect(board.service.requests).toEqual(requests);
    if (requests.length > 0) expect(board.store.taskGroups.at(-1)).toMatchObject({ name: '周会' });
  });

  it('renames the group and its tasks at once, and keeps the new name when the service refuses', async () => {
    const board = boardFixture({ todos: [inGroup(1, G1), inGroup(2, G2)], groups });
    board.service.refuse.add(`PUT /todo-groups/G1`);
    expect(await board.controller.renameTaskGroup('客户跟进', '大客户')).toBe(false);
    expect(layout(board)).toEqual(['任务1@大客户', '任务2@内容创作']);
    expect(board.store.taskGroups.map((group) => group.name)).toEqual(['默认', '大客户', '内容创作']);
    expect(board.store.taskBoardRemoteError).toBe('Rename failed');
  });

  it.each([
    ['默认', '默认分组不能删除', []],
    ['没有的分组', '任务分组不是后端数据', []],
    ['客户跟进', '', ['DELETE /todo-groups/G1']],
  ])('deleteTaskGroupByName(%s)', async (name, error, requests) => {
    const board = boardFixture({ groups });
    expect(await board.controller.deleteTaskGroupByName(name)).toBe(error === '');
    expect(board.store.taskBoardRemoteError).toBe(error);
    expect(board.service.requests).toEqual(requests);
  });
});

it('shows the tasks of a deleted group without a group, as the service keeps them', async () => {
  const board = boardFixture({ todos: [inGroup(1, G1), inGroup(2, G2)], groups });
  expect(await board.controller.deleteTaskGroupByName('客户跟进')).toBe(true);
  expect(layout(board)).toEqual(['任务1@未分组', '任务2@内容创作']);
  expect(board.task(1)!.groupId).toBeNull();
  expect(board.store.taskGroups.map((group) => group.name)).toEqual(['默认', '内容创作']);
});

describe('moveTasksToGroup', () => {
  it('moves every task of the group at once and sends each in parallel', async () => {
    const board = boardFixture({ todos: [inGroup(1, G1), inGroup(2, G2), inGroup(3, G1)], groups });
    expect(await board.controller.moveTasksToGroup('客户跟进', '内容创作')).toBe(true);
    expect(layout(board)).toEqual(['任务1@内容创作', '任务2@内容创作', '任务3@内容创作']);
    expect(board.task(1)!.groupId).toBe(G2);
    expect(board.service.requests).toEqual(['PUT /todos/T1 {"group_id":"G2"}', 'PUT /todos/T3 {"group_id":"G2"}']);
  });

  it('puts the tasks back and starts a full load when the service refuses, so the group is not deleted with them', async () => {
    const board = boardFixture({ todos: [inGroup(1, G1), inGroup(3, G1)], groups });
    board.service.refuse.add('PUT /todos/T3');
    expect(await board.controller.moveTasksToGroup('客户跟进', '内容创作')).toBe(false);
    expect(layout(board).slice(0, 2)).toEqual(['任务1@客户跟进', '任务3@客户跟进']);
    expect(board.task(3)!.groupId).toBe(G1);
    expect(board.store.taskBoardRemoteError).toBe('Move failed');
    await flush();
    expect(board.service.requests).toContain('GET /todos (full load)');
  });

  it.each([
    ['a target group the service does not know', [{ ...groups[1]! }, { id: 'local', name: '内容创作' }], true, false],
    ['no token', groups, false, false],
    ['only tasks the service does not know', groups, true, true],
  ])('checks before moving: %s moves nothing', async (_name, boardGroups, signedIn, onlyLocal) => {
    const board = boardFixture({ todos: [inGroup(1, G1)], groups: boardGroups, signedIn });
    if (onlyLocal) board.store.tasks = [{ ...board.task(1)!, id: 'pending_local01', title: '本地' }];
    const before = layout(board);
    expect(await board.controller.moveTasksToGroup('客户跟进', '内容创作')).toBe(false);
    expect(layout(board)).toEqual(before);
    expect(board.store.taskBoardRemoteError).toBe('任务或目标分组不是后端数据');
    expect(board.service.requests).toEqual([]);
  });

  it('answers true at once for an empty group or the same group', async () => {
    const board = boardFixture({ todos: [inGroup(1, G1)], groups });
    expect(await board.controller.moveTasksToGroup('内容创作', '客户跟进')).toBe(true);
    expect(await board.controller.moveTasksToGroup('客户跟进', '客户跟进')).toBe(true);
    expect(board.service.requests).toEqual([]);
  });
});

describe('moveTaskToGroup', () => {
  it('uses the nearest tasks with service ids around a place before a local task', async () => {
    const board = boardFixture({ todos: [inGroup(1, G1), inGroup(2, G1), inGroup(3, G1), inGroup(4, G2)], groups });
    // The board shows 1, local, 2, 3 in 客户跟进; task 3 goes before the local task.
    const local = { ...board.task(1)!, id: 'pending_local01', title: '本地' };
    board.store.tasks.splice(1, 0, local);
    expect(await board.controller.moveTaskToGroup(T(3), '客户跟进', 'pending_local01')).toBe(true);
    expect(layout(board)).toEqual(['任务1@客户跟进', '任务3@客户跟进', '本地@客户跟进', '任务2@客户跟进', '任务4@内容创作']);
    expect(board.service.requests).toEqual(['POST /todos/T3/move {"previous_todo_id":"T1","next_todo_id":"T2"}']);
  });

  it.each([
    ['to another group before a task', '内容创作', T(4), ['PUT /todos/T1 {"group_id":"G2"}', 'POST /todos/T1/move {"previous_todo_id":null,"next_todo_id":"T4"}'], ['任务2@客户跟进', '任务1@内容创作', '任务4@内容创作']],
    ['to the end of another group', '内容创作', null, ['PUT /todos/T1 {"group_id":"G2"}', 'POST /todos/T1/move {"previous_todo_id":"T4","next_todo_id":null}'], ['任务2@客户跟进', '任务4@内容创作', '任务1@内容创作']],
    ['to 未分组, which is empty', '未分组', null, ['PUT /todos/T1 {"group_id":null}', 'POST /todos/T1/move {"previous_todo_id":null,"next_todo_id":null}'], ['任务1@未分组', '任务2@客户跟进', '任务4@内容创作']],
  ])('moves %s', async (_name, group, before, requests, after) => {
    const board = boardFixture({ todos: [inGroup(1, G1), inGroup(2, G1), inGroup(4, G2)], groups });
    expect(await board.controller.moveTaskToGroup(T(1), group, before)).toBe(true);
    expect(board.service.requests).toEqual(requests);
    expect(layout(board)).toEqual(after);
  });

  it('restores the list when the service refuses the move', async () => {
    const board = boardFixture({ todos: [inGroup(1, G1), inGroup(2, G1), inGroup(4, G2)], groups });
    const before = layout(board);
    board.service.refuse.add('POST /todos/T1/move');
    expect(await board.controller.moveTaskToGroup(T(1), '内容创作', null)).toBe(false);
    expect(layout(board)).toEqual(before);
    expect(board.task(1)!.groupId).toBe(G1);
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 POST /todos/T1/move');
  });

  it.each([
    ['a participating task', { user_id: OTHER, participants: [{ user_id: USER }] }, '内容创作', '参与任务固定显示在默认分组'],
    ['a group the service does not know', {}, '个人事务', '目标分组不是后端数据'],
  ])('refuses %s', async (_name, fields, group, text) => {
    const board = boardFixture({ todos: [serviceTodo(1, { group_id: G1, ...fields })], groups });
    expect(await board.controller.moveTaskToGroup(T(1), group, null)).toBe(false);
    expect(board.store.taskBoardRemoteError).toBe(text);
    expect(board.service.requests).toEqual([]);
  });
});
