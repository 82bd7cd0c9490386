// What every board operation works with: the store, the service, the signed-in user, the
// analytics reports, and the controller's loads. Also the guards and the refresh of one task.
import { errorText } from '../../foundation/native-bridge';
import { getToken } from '../../foundation/storage';
import {
  reportAiTaskDraftModified,
  reportTaskCompleted,
  reportTaskCreated,
  reportTaskFieldModified,
} from '../../foundation/analytics/analytics-events';
import { isCreatedByAi } from '../../foundation/analytics/analytics-properties';
import { taskFromService, type ServiceTodo, type TaskRecord } from '../task-record';
import { isServiceId } from '../task-vocabulary';
import * as todoApi from '../todo-api';
import { mergeCachedRepeatOccurrences, upsertCachedTodo } from '../todo-cache';
import type { DraftTask, WorkspaceStore } from '../workspace-store';

export const NOT_PERMITTED_TEXT = '无权操作该任务';
export const MISSING_TOKEN_TEXT = '缺少登录 token';
export const SYNC_FAILED_TEXT = 'Sync failed';

/** The service calls of the board operations; tests replace them with a recording fake. */
export interface BoardApi {
  getTodo: typeof todoApi.getTodo;
  createTodo: typeof todoApi.createTodo;
  patchTodo: typeof todoApi.patchTodo;
  replaceTodo: typeof todoApi.replaceTodo;
  deleteTodo: typeof todoApi.deleteTodo;
  completeTodo: typeof todoApi.completeTodo;
  uncompleteTodo: typeof todoApi.uncompleteTodo;
  completeRepeatOccurrence: typeof todoApi.completeRepeatOccurrence;
  uncompleteRepeatOccurrence: typeof todoApi.uncompleteRepeatOccurrence;
  replaceParticipants: typeof todoApi.replaceParticipants;
  nudgeParticipant: typeof todoApi.nudgeParticipant;
  moveTodo: typeof todoApi.moveTodo;
  createSubtask: typeof todoApi.createSubtask;
  patchSubtask: typeof todoApi.patchSubtask;
  deleteSubtask: typeof todoApi.deleteSubtask;
  moveSubtask: typeof todoApi.moveSubtask;
  createTodoGroup: typeof todoApi.createTodoGroup;
  updateTodoGroup: typeof todoApi.updateTodoGroup;
  deleteTodoGroup: typeof todoApi.deleteTodoGroup;
  getTaskBoardSettings: typeof todoApi.getTaskBoardSettings;
  patchTaskBoardSettings: typeof todoApi.patchTaskBoardSettings;
}

export const serviceBoardApi: BoardApi = {
  getTodo: todoApi.getTodo,
  createTodo: todoApi.createTodo,
  patchTodo: todoApi.patchTodo,
  replaceTodo: todoApi.replaceTodo,
  deleteTodo: todoApi.deleteTodo,
  completeTodo: todoApi.completeTodo,
  uncompleteTodo: todoApi.uncompleteTodo,
  completeRepeatOccurrence: todoApi.completeRepeatOccurrence,
  uncompleteRepeatOccurrence: todoApi.uncompleteRepeatOccurrence,
  replaceParticipants: todoApi.replaceParticipants,
  nudgeParticipant: todoApi.nudgeParticipant,
  moveTodo: todoApi.moveTodo,
  createSubtask: todoApi.createSubtask,
  patchSubtask: todoApi.patchSubtask,
  deleteSubtask: todoApi.deleteSubtask,
  moveSubtask: todoApi.moveSubtask,
  createTodoGroup: todoApi.createTodoGroup,
  updateTodoGroup: todoApi.updateTodoGroup,
  deleteTodoGroup: todoApi.deleteTodoGroup,
  getTaskBoardSettings: todoApi.getTaskBoardSettings,
  patchTaskBoardSettings: todoApi.patchTaskBoardSettings,
};

/** The usage events the board reports; tests record them instead. */
export interface BoardAnalytics {
  taskCreated(task: TaskRecord): void;
  taskCompleted(task: TaskRecord): void;
  taskFieldModified(task: TaskRecord, fields: readonly string[]): void;
  draftModified(draft: DraftTask, fields: readonly string[]): void;
}

export function serviceBoardAnalytics(currentUserId: () => string | null): BoardAnalytics {
  const context = () => ({ token: getToken(), userId: currentUserId() });
  return {
    taskCreated: (task) => reportTaskCreated(context(), task),
    taskCompleted: (task) =>
      reportTaskCompleted(context(), task, { allCollaboratorsCompleted: task.allCollaboratorsCompleted }),
    taskFieldModified: (task, fields) =>
      reportTaskFieldModified(context(), { taskId: task.id, isAiGenerated: isCreatedByAi(task.rawInput, task.source), fields }),
    draftModified: (draft, fields) =>
      reportAiTaskDraftModified(context(), { draftId: draft.id, taskId: draft.remoteTaskId ?? '', fields }),
  };
}

export interface BoardContext {
  store: WorkspaceStore;
  api: BoardApi;
  analytics: BoardAnalytics;
  currentUserId: () => string | null;
  token: () => string | null;
  nowSeconds: () => number;
  /** The board identity of a task (template and occurrence time for an occurrence). */
  boardKey: (task: TaskRecord) => string;
  /** Shows a repeating record as its next occurrence, as the full load does. */
  foldRepeatingTodos: (records: readonly ServiceTodo[]) => ServiceTodo[];
  /** The full load (`refreshTaskBoardRepeatOccurrences`), which reports its own failure. */
  refreshRepeatOccurrences: () => Promise<void>;
  /** Starts a full load without waiting for it. */
  startFullLoad: () => void;
  /** Sends the native reminder list from the to-do cache. */
  syncNativeReminders: () => void;
}

export const failureText = (error: unknown, fallback: string) => errorText(error) || fallback;

export function setBoardError(ctx: BoardContext, text: string): void {
  ctx.store.taskBoardRemoteError = text;
}

export function clearBoardError(ctx: BoardContext): void {
  if (ctx.store.taskBoardRemoteError !== '') ctx.store.taskBoardRemoteError = '';
}

export function findDraft(ctx: BoardContext, id: string): DraftTask | undefined {
  return ctx.store.pendingTasks.find((draft) => draft.id === id);
}

/** A board task by its id or, for an occurrence, its board key. */
export function findTask(ctx: BoardContext, id: string): TaskRecord | undefined {
  return ctx.store.tasks.find((task) => task.id === id) ?? ctx.store.tasks.find((task) => ctx.boardKey(task) === id);
}

export function taskIndex(ctx: BoardContext, task: TaskRecord): number {
  const key = ctx.boardKey(task);
  return ctx.store.tasks.findIndex((candidate) => ctx.boardKey(candidate) === key);
}

/** Replaces the store's row of `task` (found by board key) in one change of the store. */
export function replaceTask(ctx: BoardContext, task: TaskRecord, next: TaskRecord): void {
  const index = taskIndex(ctx, task);
  if (index >= 0) ctx.store.tasks[index] = next;
}

export function replaceDraft(ctx: BoardContext, draft: DraftTask, next: DraftTask): void {
  const index = ctx.store.pendingTasks.findIndex((candidate) => candidate.id === draft.id);
  if (index >= 0) ctx.store.pendingTasks[index] = next;
}

/** Whether the signed-in user may change the task: its owner or a listed participant. */
export function mayChange(ctx: BoardContext, task: TaskRecord | undefined): task is TaskRecord {
  const userId = ctx.currentUserId();
  const allowed =
    userId !== null && task !== undefined && (task.ownerUserId === userId || task.participantUserIds.includes(userId));
  if (!allowed) setBoardError(ctx, NOT_PERMITTED_TEXT);
  return allowed;
}

/** Whether the signed-in user owns the task (a task without an owner counts as the user's). */
export function ownsTask(ctx: BoardContext, task: TaskRecord): boolean {
  return task.ownerUserId === '' || task.ownerUserId === ctx.currentUserId();
}

/** The id the service knows the task by: an occurrence is reached through its template. */
export function remoteId(task: TaskRecord): string {
  return task.isRepeatOccurrence ? task.templateTodoId || task.id : task.id;
}

/**
 * Reloads one task from the service into the cache and its board row, keeping the row's view
 * flags. A repeating task comes back as its template and is shown as its next occurrence, as
 * the full load shows it; a task that has nothing left to show leaves the board.
 */
export async function refreshTask(ctx: BoardContext, task: TaskRecord): Promise<void> {
  const id = remoteId(task);
  if (!isServiceId(id)) return;
  const record = await ctx.api.getTodo(id);
  const [shown] = ctx.foldRepeatingTodos([record]);
  upsertCachedTodo(record, 'task-board');
  if (shown && shown !== record) mergeCachedRepeatOccurrences([shown], 'task-board');
  const current = ctx.store.tasks[taskIndex(ctx, task)];
  if (!current) return;
  if (!shown) {
    ctx.store.tasks.splice(taskIndex(ctx, task), 1);
    return;
  }
  const next = taskFromService(shown, ctx.store.taskGroups, ctx.currentUserId(), ctx.nowSeconds());
  replaceTask(ctx, current, { ...next, selected: current.selected, expanded: current.expanded, applied: current.applied });
}

/** Refresh whose failure is not the caller's concern (the caller reports its own failure). */
export async function refreshQuietly(ctx: BoardContext, task: TaskRecord): Promise<void> {
  try {
    await refreshTask(ctx, task);
  } catch {
    // The operation's own error is what the user must read.
  }
}
