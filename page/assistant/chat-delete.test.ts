import { describe, expect, test } from 'vitest';
import { boardFixture, draftOf, serviceTodo } from '../test-support/board-fixture';
import { draftOfBoardTask } from './chat-drafts';
import { deleteConfirmationText, deleteSelectedDrafts, storedTasksBehindSelection } from './chat-delete';

function setUp() {
  const board = boardFixture({ todos: [serviceTodo(1), serviceTodo(2)] });
  const proposal = draftOf(serviceTodo(9, { name: '新任务' }), { id: 'pending_new00001', remoteTaskId: null, selected: true });
  // A draft that only proposed a change: its stored task still goes with the trash.
  const change = { ...draftOfBoardTask(board.task(1)!, 'update'), title: '任务1 改名' };
  const unselected = { ...draftOfBoardTask(board.task(2)!, 'update'), selected: false };
  board.store.pendingTasks = [proposal, change, unselected];
  const batches: string[][] = [];
  const removed: string[][] = [];
  return { board, change, unselected, batches, removed };
}

describe('the trash of the card drawer', () => {
  test('names how many stored tasks go before anything happens', () => {
    const { board, change } = setUp();
    expect(storedTasksBehindSelection(board.store.pendingTasks)).toEqual([change.remoteTaskId]);
    expect(deleteConfirmationText(2, 1)).toBe('将移除选中的 2 张任务卡片。\n其中 1 个已入库的任务也会从任务列表中删除，且无法恢复。');
    expect(deleteConfirmationText(1, 0)).toBe('将移除选中的 1 张任务卡片。');
  });

  test('deletes the stored tasks in one batch, removes them from the board and the selected cards', async () => {
    const { board, change, unselected, batches, removed } = setUp();
    const ok = await deleteSelectedDrafts({
      store: board.store,
      batchDelete: async (ids) => void batches.push(ids),
      removeCached: (ids) => void removed.push(ids),
    });
    expect(ok).toBe(true);
    expect(batches).toEqual([[change.remoteTaskId]]);
    expect(removed).toEqual([[change.remoteTaskId]]);
    expect(board.store.tasks.map((task) => task.id)).not.toContain(change.remoteTaskId);
    expect(board.store.pendingTasks.map((draft) => draft.id)).toEqual([unselected.id]);
  });

  test('a refused batch keeps every card and task and says why', async () => {
    const { board, batches } = setUp();
    const before = { drafts: board.store.pendingTasks.map((draft) => draft.id), tasks: board.store.tasks.length };
    const ok = await deleteSelectedDrafts({
      store: board.store,
      batchDelete: async () => {
        throw new Error('');
      },
      removeCached: () => batches.push(['removed']),
    });
    expect(ok).toBe(false);
    expect(board.store.taskBoardRemoteError).toBe('Delete failed');
    expect(batches).toEqual([]);
    expect({ drafts: board.store.pendingTasks.map((draft) => draft.id), tasks: board.store.tasks.length }).toEqual(before);
  });

  test('cards with nothing stored behind them need no service call', async () => {
    const { board } = setUp();
    board.store.pendingTasks = board.store.pendingTasks.slice(0, 1);
    let called = false;
    const ok = await deleteSelectedDrafts({ store: board.store, batchDelete: async () => void (called = true), removeCached: () => undefined });
    expect([ok, called, board.store.pendingTasks]).toEqual([true, false, []]);
  });
});
