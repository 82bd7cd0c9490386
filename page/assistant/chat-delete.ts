// The trash of the card drawer: removes the selected drafts and deletes on the service the stored
// tasks behind them, in one batch. Since a draft that only proposed a change also has its stored
// task deleted, the view asks first, naming how many stored tasks go.
import type { TaskRecord } from '../tasks/task-record';
import { isServiceId } from '../tasks/task-vocabulary';
import type { DraftTask } from '../tasks/workspace-store';

export const DELETE_FAILED_TEXT = 'Delete failed';

/** The stored tasks that deleting the selected drafts would delete on the service. */
export function storedTasksBehindSelection(drafts: readonly DraftTask[]): string[] {
  const ids = drafts.filter((draft) => draft.selected && isServiceId(draft.remoteTaskId)).map((draft) => draft.remoteTaskId as string);
  return [...new Set(ids)];
}

/** The confirmation's body for the selection. */
export function deleteConfirmationText(draftCount: number, storedCount: number): string {
  const first = `将移除选中的 ${draftCount} 张任务卡片。`;
  return storedCount > 0 ? `${first}\n其中 ${storedCount} 个已入库的任务也会从任务列表中删除，且无法恢复。` : first;
}

export interface DeleteWorkspace {
  store: { pendingTasks: DraftTask[]; tasks: TaskRecord[]; taskBoardRemoteError: string };
  batchDelete: (ids: string[]) => Promise<unknown>;
  removeCached: (ids: string[]) => void;
}

/** Deletes the selection; false (and everything kept) when the service refused. */
export async function deleteSelectedDrafts(workspace: DeleteWorkspace): Promise<boolean> {
  const { store } = workspace;
  const selected = new Set(store.pendingTasks.filter((draft) => draft.selected).map((draft) => draft.id));
  if (selected.size === 0) return true;
  const ids = storedTasksBehindSelection(store.pendingTasks);
  if (ids.length > 0) {
    try {
      await workspace.batchDelete(ids);
    } catch (error) {
      store.taskBoardRemoteError = (error instanceof Error && error.message) || DELETE_FAILED_TEXT;
      return false;
    }
    workspace.removeCached(ids);
    const gone = new Set(ids);
    store.tasks = store.tasks.filter((task) => !gone.has(task.id));
  }
  store.pendingTasks = store.pendingTasks.filter((draft) => !selected.has(draft.id));
  store.taskBoardRemoteError = '';
  return true;
}
