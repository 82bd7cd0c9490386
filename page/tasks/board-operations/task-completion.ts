// Completing and reopening a board task, with the shared completion of its collaborators.
import type { TaskRecord } from '../task-record';
import { isServiceId } from '../task-vocabulary';
import { patchCachedTodoOccurrence, upsertCachedTodo } from '../todo-cache';
import {
  SYNC_FAILED_TEXT,
  clearBoardError,
  failureText,
  findTask,
  mayChange,
  ownsTask,
  remoteId,
  replaceTask,
  setBoardError,
  type BoardContext,
} from './board-context';

export const OCCURRENCE_OWNER_ONLY_TEXT = '循环任务实例仅创建者可修改完成状态';
export const REPEATING_TEMPLATE_TEXT = '循环任务请在今日任务中操作具体周期';
export const NOT_SERVICE_TASK_COMPLETION_TEXT = '任务不是后端数据，无法更新完成状态';

export type CompletionFields = Pick<
  TaskRecord,
  'completed' | 'status' | 'completedAt' | 'completionDone' | 'completionTotal' | 'allCollaboratorsCompleted' | 'mineCompleted'
>;

const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

/**
 * The task after the user completes (`done`) or reopens it: the user's own mark moves the
 * shared count by one, once; the task itself counts as completed only for its owner.
 */
export function sharedCompletion(task: TaskRecord, done: boolean, isOwner: boolean, nowSeconds: number): CompletionFields {
  const participantCount = Math.max(task.participantUserIds?.length ?? 0, task.participants?.length ?? 0);
  const total = isCount(task.completionTotal) && task.completionTotal > 0 ? task.completionTotal : Math.max(1, participantCount + 1);
  const mine = task.mineCompleted ?? task.completed;
  let doneCount = isCount(task.completionDone) ? task.completionDone : task.completed ? total : mine ? 1 : 0;
  if (done && !mine) doneCount = Math.min(total, doneCount + 1);
  if (!done && mine) doneCount = Math.max(0, doneCount - 1);
  return {
    completed: done && isOwner,
    status: done ? '已完成' : task.status === '已完成' ? '待开始' : task.status,
    completedAt: done ? nowSeconds : null,
    completionDone: doneCount,
    completionTotal: total,
    allCollaboratorsCompleted: doneCount >= total,
    mineCompleted: done,
  };
}

/**
 * Completes or reopens the task on the board, then on the service. Answers false when the
 * change is refused (the reason is on the store), true when it was made on the board.
 */
export async function completeTask(ctx: BoardContext, id: string, done: boolean): Promise<boolean> {
  const task = findTask(ctx, id);
  if (!task || !mayChange(ctx, task)) return false;
  const isOwner = ownsTask(ctx, task);
  if (task.isRepeatOccurrence && !isOwner) {
    setBoardError(ctx, OCCURRENCE_OWNER_ONLY_TEXT);
    return false;
  }
  if (!task.isRepeatOccurrence && task.repeatType !== 'single') {
    setBoardError(ctx, REPEATING_TEMPLATE_TEXT);
    return false;
  }
  const next = { ...task, ...sharedCompletion(task, done, isOwner, ctx.nowSeconds()) };
  replaceTask(ctx, task, next);
  await sendCompletion(ctx, next, done);
  return true;
}

async function sendCompletion(ctx: BoardContext, task: TaskRecord, done: boolean): Promise<void> {
  const id = remoteId(task);
  if (!isServiceId(id) || !ctx.token()) {
    setBoardError(ctx, NOT_SERVICE_TASK_COMPLETION_TEXT);
    return;
  }
  try {
    if (task.isRepeatOccurrence && task.occurrenceAt !== null) {
      const answer = done
        ? await ctx.api.completeRepeatOccurrence(id, task.occurrenceAt)
        : await ctx.api.uncompleteRepeatOccurrence(id, task.occurrenceAt);
      const marks = done ? { completed: true } : { completed: false, completed_at: null, occurrence_completed_at: null };
      patchCachedTodoOccurrence(id, task.occurrenceAt, { ...(answer ?? {}), ...marks });
      clearBoardError(ctx);
      await ctx.refreshRepeatOccurrences();
    } else {
      const answer = done ? await ctx.api.completeTodo(id) : await ctx.api.uncompleteTodo(id);
      upsertCachedTodo(answer, 'task-board');
      clearBoardError(ctx);
    }
    if (done) ctx.analytics.taskCompleted(task);
  } catch (error) {
    setBoardError(ctx, failureText(error, SYNC_FAILED_TEXT));
  }
}
