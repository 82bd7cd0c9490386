import { describe, expect, test } from 'vitest';
import { getToken } from '../foundation/storage';
import { boardFixture, draftOf, serviceTodo, type BoardFixture } from '../test-support/board-fixture';
import { serviceId } from '../test-support/recording-board-service';
import { draftOfBoardTask } from './chat-drafts';
import { applySelectedDrafts, isApplicable, MISSING_TOKEN_TEXT } from './chat-apply';

function workspaceOf(board: BoardFixture) {
  const { controller, store } = board;
  return {
    store,
    token: getToken,
    createBoardTask: controller.createBoardTask.bind(controller),
    deleteTask: controller.deleteTask.bind(controller),
    patchTask: controller.patchTask.bind(controller),
    saveTaskDetail: controller.saveTaskDetail.bind(controller),
  };
}

describe('applying draft cards', () => {
  test('an update draft that changes nothing is not applicable; a changed one is', () => {
    const board = boardFixture({ todos: [serviceTodo(1, { subtasks: [{ id: serviceId('S', 1), name: '第一步', completed: false }] })] });
    const unchanged = draftOfBoardTask(board.task(1)!, 'update');
    expect(isApplicable({ ...unchanged, title: ' 任务1 ' }, board.store.tasks)).toBe(false);
    for (const change of [{ status: '进行中' as const }, { group: '客户跟进' }, { repeatType: 'daily' as const }, { subtasks: [] }]) {
      expect(isApplicable({ ...unchanged, ...change }, board.store.tasks)).toBe(true);
    }
    expect(isApplicable({ ...unchanged, pendingAction: 'delete' }, board.store.tasks)).toBe(true);
  });

  test('creates, changes (status and subtasks too) and deletes reach the service; the applied drafts leave the cards', async () => {
    const board = boardFixture({ todos: [serviceTodo(1), serviceTodo(2)] });
    const created = draftOf(serviceTodo(9, { name: '提交周报' }), { id: 'pending_create01', remoteTaskId: null, selected: true });
    const updated = {
      ...draftOfBoardTask(board.task(1)!, 'update'),
      title: '任务1 改名',
      status: '阻塞中' as const,
      subtasks: [{ id: 'sub_local001', name: '拆出来的一步', completed: false }],
    };
    const deleted = draftOfBoardTask(board.task(2)!, 'delete');
    const untouched = { ...draftOf(serviceTodo(8, { name: '没选中' }), { id: 'pending_keep0001' }), selected: false };
    board.store.pendingTasks = [created, updated, deleted, untouched];

    const entries = await applySelectedDrafts(workspaceOf(board));

    expect(entries!.map((entry) => [entry.action, entry.title])).toEqual([
      ['create', '提交周报'],
      ['update', '任务1 改名'],
      ['delete', '任务2'],
    ]);
    const stored = [...board.service.todos.values()];
    expect(stored.map((todo) => todo.name).sort()).toEqual(['任务1 改名', '提交周报'].sort());
    const first = board.service.todos.get(serviceId('T', 1))!;
    expect(first.manual_status).toBe('blocked');
    expect(board.service.requests).toContain('PATCH /todos/T1 {"name":"任务1 改名","manual_status":"blocked"}');
    expect((first.subtasks ?? []).map((sub) => sub.name)).toEqual(['拆出来的一步']);
    expect(board.store.pendingTasks.map((draft) => draft.id)).toEqual(['pending_keep0001']);
    expect(board.store.taskBoardRemoteError).toBe('');
    expect(board.store.taskCardsUpdating).toBe(false);
  });

  test('without a token nothing is sent and the cards stay', async () => {
    const board = boardFixture({ signedIn: false });
    board.store.pendingTasks = [draftOf(serviceTodo(9), { id: 'pending_create01', selected: true })];
    expect(await applySelectedDrafts(workspaceOf(board))).toBeNull();
    expect(board.store.taskBoardRemoteError).toBe(MISSING_TOKEN_TEXT);
    expect(board.store.pendingTasks).toHaveLength(1);
    expect(board.service.requests).toEqual([]);
  });
});
