import { beforeEach, describe, expect, it } from 'vitest';
import { FRIEND, NOW, OTHER, USER, boardFixture, draftOf, serviceTodo, type BoardFixture } from '../../test-support/board-fixture';
import { serviceId } from '../../test-support/recording-board-service';
import { readCachedTodos } from '../todo-cache';
import type { TaskPatch } from './task-fields';

const T1 = serviceId('T', 1);
const G1 = serviceId('G', 1);

describe('patchTask on a board task', () => {
  let board: BoardFixture;
  beforeEach(() => {
    board = boardFixture({
      todos: [serviceTodo(1), serviceTodo(2, { completed: true, completed_at: NOW - 50 })],
      groups: [
        { id: G1, name: '客户跟进', isDefault: false },
        { id: 'local-group', name: '本地分组', isDefault: false },
      ],
    });
  });

  it.each<[string, number, TaskPatch, string[], Record<string, unknown>]>([
    [
      '"已完成" with a new title completes the task, then patches only the title',
      1,
      { status: '已完成', title: '新标题' },
      ['POST /todos/T1/complete', 'PATCH /todos/T1 {"name":"新标题"}'],
      { completed: true, status: '已完成', title: '新标题' },
    ],
    [
      'another status on a completed task reopens it, then sends the status',
      2,
      { status: '进行中' },
      ['POST /todos/T2/uncomplete', 'PATCH /todos/T2 {"manual_status":"none"}'],
      { completed: false, status: '进行中' },
    ],
    [
      'a start after the due moves the due one hour past the start',
      1,
      { startAt: NOW + 9000 },
      [`PATCH /todos/T1 {"start_at":${NOW + 9000},"due_at":${NOW + 12600},"reminder":{"method":"app","remind_at":${NOW + 12600}}}`],
      { startAt: NOW + 9000, dueAt: NOW + 12600 },
    ],
    [
      'a group name is sent as its id, an unknown one as none',
      1,
      { group: '客户跟进' },
      ['PATCH /todos/T1 {"group_id":"G1"}'],
      { group: '客户跟进' },
    ],
    [
      'a group known only on the page keeps its id here',
      1,
      { group: '本地分组', title: '标题' },
      ['PATCH /todos/T1 {"name":"标题"}'],
      { group: '本地分组' },
    ],
    [
      '未分组 is sent as no group',
      1,
      { group: '未分组' },
      ['PATCH /todos/T1 {"group_id":null}'],
      { group: '未分组' },
    ],
  ])('%s', async (_name, n, patch, requests, after) => {
    await board.controller.patchTask(serviceId('T', n), patch);
    expect(board.service.requests).toEqual(requests);
    expect(board.task(n)).toMatchObject(after);
    expect(board.store.taskBoardRemoteError).toBe('');
  });

  it('puts the answer into the cache and reports the changed fields', async () => {
    await board.controller.patchTask(T1, { title: '周报', notes: '附数据' });
    expect(readCachedTodos().find((todo) => todo.id === T1)).toMatchObject({ name: '周报', description: '附数据' });
    expect(board.reports).toEqual(['task_field_modified T1 title,notes']);
  });

  it('keeps the local change and shows the service failure', async () => {
    board.service.refuse.add('PATCH /todos/T1');
    board.store.taskBoardRemoteError = '旧错误';
    await board.controller.setTaskPriority(T1, 'high');
    expect(board.task(1)?.priority).toBe('high');
    expect(board.store.taskBoardRemoteError).toBe('服务拒绝 PATCH /todos/T1');
    expect(board.reports).toEqual([]);
  });

  it('changes a local task only on the board', async () => {
    board.store.tasks.push({ ...board.task(1)!, id: 'pending_local01', ownerUserId: '' });
    await board.controller.patchTask('pending_local01', { title: '本地' });
    expect(board.store.tasks.at(-1)?.title).toBe('本地');
    expect(board.service.requests).toEqual([]);
  });
});

describe('participants and groups of a patch', () => {
  it.each<[string, Partial<Parameters<typeof serviceTodo>[1]>, TaskPatch, string[]]>([
    [
      'a new participant replaces the list and reloads the task',
      {},
      { participantUserIds: [FRIEND], participants: ['朋友'] },
      ['PUT /todos/T1/participants {"participant_user_ids":["U2"]}', 'GET /todos/T1'],
    ],
    [
      'an unchanged participant list (every detail save carries it) is not sent',
      { participants: [{ user_id: FRIEND }] },
      { participantUserIds: [FRIEND], participants: ['朋友'], title: '标题' },
      ['PATCH /todos/T1 {"name":"标题"}'],
    ],
    [
      'a participating task never sends participants or its "协作任务" group',
      { user_id: OTHER, viewer_role: 'participant', participants: [{ user_id: USER }] },
      { participantUserIds: [USER, FRIEND], group: '协作任务', title: '标题' },
      ['PATCH /todos/T1 {"name":"标题"}'],
    ],
  ])('%s', async (_name, fields, patch, requests) => {
    const board = boardFixture({ todos: [serviceTodo(1, fields)] });
    await board.controller.patchTask(T1, patch);
    expect(board.service.requests).toEqual(requests);
    expect(board.store.taskBoardRemoteError).toBe('');
  });

  it('refuses a task of another user that does not list the user, and sends nothing', async () => {
    const board = boardFixture({ todos: [serviceTodo(1, { user_id: OTHER })] });
    await board.controller.patchTask(T1, { title: '改名' });
    expect(board.task(1)?.title).toBe('任务1');
    expect(board.service.requests).toEqual([]);
    expect(board.store.taskBoardRemoteError).toBe('无权操作该任务');
  });
});

describe('draft cards', () => {
  const drafts = () => [
    draftOf(serviceTodo(7), { id: 'pending_create1', pendingAction: 'create', selected: false }),
    draftOf(serviceTodo(8), { id: 'pending_update1', pendingAction: undefined, remoteTaskId: serviceId('T', 8), selected: false }),
    draftOf(serviceTodo(9), { id: 'pending_delete1', pendingAction: 'delete', selected: false }),
  ];

  it.each([
    ['pending_create1', 'create'],
    ['pending_update1', 'update'],
    ['pending_delete1', 'delete'],
  ])('a patch of %s changes it locally, selects it and leaves the action %s', async (id, action) => {
    const board = boardFixture({ todos: [serviceTodo(8)], drafts: drafts() });
    await board.controller.patchTask(id, { title: '改过', startAt: NOW + 10_000 });
    const draft = board.store.pendingTasks.find((candidate) => candidate.id === id);
    // The due (NOW + 7200) now lies before the start: the schedule rule puts it an hour later.
    expect(draft).toMatchObject({ title: '改过', selected: true, pendingAction: action, startAt: NOW + 10_000, dueAt: NOW + 13_600 });
    expect(board.service.requests).toEqual([]);
    expect(board.reports).toEqual([`ai_task_draft_modified ${id} title,startAt`]);
  });

  it('cycles a draft priority high, medium, low, high and reports each change', async () => {
    const board = boardFixture({ drafts: [draftOf(serviceTodo(7, { priority: 'high' }), { id: 'pending_card001' })] });
    const seen: string[] = [];
    for (let step = 0; step < 3; step += 1) {
      await board.controller.cycleTaskPriority('pending_card001');
      seen.push(board.store.pendingTasks[0]!.priority);
    }
    expect(seen).toEqual(['medium', 'low', 'high']);
    expect(board.store.pendingTasks[0]).toMatchObject({ selected: true, pendingAction: 'create' });
    expect(board.reports).toEqual(Array(3).fill('ai_task_draft_modified pending_card001 priority'));
  });

  it('folds and unfolds a draft and a board task without sending anything', () => {
    const board = boardFixture({ todos: [serviceTodo(1)], drafts: [draftOf(serviceTodo(7), { id: 'pending_card001' })] });
    board.controller.toggleTaskExpanded('pending_card001');
    board.controller.toggleTaskExpanded(T1);
    expect([board.store.pendingTasks[0]!.expanded, board.task(1)!.expanded]).toEqual([true, true]);
    expect(board.service.requests).toEqual([]);
  });
});

describe('repeat', () => {
  it.each([
    ['monthly', 'month', `"repeat_type":"monthly"`],
    ['yearly', 'year', `"repeat_type":"yearly"`],
    ['daily', null, `"repeat_type":"daily"`],
  ] as const)('%s takes the rule of the start date (%s) and sends it', async (type, unit, sent) => {
    const board = boardFixture({ todos: [serviceTodo(1)] });
    await board.controller.setTaskRepeat(T1, type);
    const task = board.task(1)!;
    expect(task.repeatType).toBe(type);
    expect(task.repeatRule?.unit ?? null).toBe(unit);
    if (task.repeatRule) expect(task.repeatRule.monthDate).toBe(new Date((NOW + 3600) * 1000).getDate());
    expect(board.service.requests[0]).toContain(sent);
  });
});

describe('cycleTaskPriority on a board task', () => {
  it('sends only the priority', async () => {
    const board = boardFixture({ todos: [serviceTodo(1, { priority: 'low' })] });
    await board.controller.cycleTaskPriority(T1);
    expect(board.service.requests).toEqual(['PATCH /todos/T1 {"priority":"high"}']);
  });
});

describe('a patch with subtasks', () => {
  it('sends a subtask made on the page without its local id', async () => {
    const S1 = serviceId('S', 1);
    const board = boardFixture({ todos: [serviceTodo(1, { subtasks: [{ id: S1, name: '旧', sort_order: 0 }] })] });
    await board.controller.patchTask(T1, { subtasks: [{ id: S1, name: '旧', completed: true }, { id: 'sub_local001', name: '新', completed: false }] });
    expect(board.service.requests).toEqual(['PATCH /todos/T1 {"subtasks":[{"id":"S1","name":"旧","completed":true},{"name":"新","completed":false}]}']);
  });
});
