// Subtasks of a draft (changed locally) or of a board task (changed on the service, then the
// task is reloaded), and the editor's whole save of a task.
import type { TaskRecord, TaskSubtask } from '../task-record';
import { isServiceId, makeLocalId } from '../task-vocabulary';
import type { DraftTask } from '../workspace-store';
import {
  MISSING_TOKEN_TEXT,
  clearBoardError,
  failureText,
  findDraft,
  findTask,
  mayChange,
  refreshQuietly,
  refreshTask,
  remoteId,
  replaceDraft,
  replaceTask,
  setBoardError,
  type BoardApi,
  type BoardContext,
} from './board-context';
import { completeTask } from './task-completion';
import { patchTask, sendTaskPatch, withCompletedSchedule, type TaskPatch } from './task-fields';

export const NEW_SUBTASK_NAME = '新子任务';
export const BLANK_SUBTASK_TEXT = '子任务名称不能为空';
export const CREATE_SUBTASK_FAILED_TEXT = '创建子任务失败';
export const UPDATE_SUBTASK_FAILED_TEXT = '更新子任务失败';
export const MOVE_SUBTASK_FAILED_TEXT = '调整子任务顺序失败';
export const SAVE_DETAIL_FAILED_TEXT = '保存任务详情失败';

export type SubtaskChanges = Partial<Pick<TaskSubtask, 'name' | 'completed'>>;

function changeDraft(ctx: BoardContext, draft: DraftTask, changes: Partial<DraftTask>): void {
  replaceDraft(ctx, draft, { ...draft, ...changes, selected: true });
}

/** A board task whose subtasks the service may be asked to change, with its service id. */
function serviceTarget(ctx: BoardContext, id: string): { task: TaskRecord; todoId: string } | null {
  const task = findTask(ctx, id);
  if (!task || !mayChange(ctx, task)) return null;
  const todoId = remoteId(task);
  return isServiceId(todoId) && ctx.token() ? { task, todoId } : null;
}

/** Runs a subtask request, then reloads the task; a failure is shown and the task reloaded. */
async function changeOnService(
  ctx: BoardContext,
  task: TaskRecord,
  fallback: string,
  request: () => Promise<unknown>,
): Promise<void> {
  try {
    await request();
    await refreshTask(ctx, task);
    clearBoardError(ctx);
  } catch (error) {
    setBoardError(ctx, failureText(error, fallback));
    await refreshQuietly(ctx, task);
  }
}

export async function toggleSubtask(ctx: BoardContext, id: string, subtaskId: string): Promise<void> {
  const draft = findDraft(ctx, id);
  if (draft) {
    const subtasks = draft.subtasks.map((subtask) => (subtask.id === subtaskId ? { ...subtask, completed: !subtask.completed } : subtask));
    changeDraft(ctx, draft, { subtasks });
    return;
  }
  const target = serviceTarget(ctx, id);
  const subtask = target?.task.subtasks.find((candidate) => candidate.id === subtaskId);
  if (!target || !subtask || !isServiceId(subtaskId)) return;
  await changeOnService(ctx, target.task, UPDATE_SUBTASK_FAILED_TEXT, () =>
    ctx.api.patchSubtask(target.todoId, subtaskId, { completed: !subtask.completed }),
  );
}

/** Adds a subtask; for a board task a blank name or a failure is raised to the caller. */
export async function addSubtask(ctx: BoardContext, id: string, name: string = NEW_SUBTASK_NAME): Promise<void> {
  const draft = findDraft(ctx, id);
  if (draft) {
    const subtask = { id: makeLocalId('sub'), name, completed: false };
    changeDraft(ctx, draft, { subtasks: [...draft.subtasks, subtask], expanded: true });
    return;
  }
  const trimmed = name.trim();
  if (trimmed === '') {
    setBoardError(ctx, BLANK_SUBTASK_TEXT);
    throw new Error(BLANK_SUBTASK_TEXT);
  }
  const target = serviceTarget(ctx, id);
  if (!target) return;
  try {
    await ctx.api.createSubtask(target.todoId, { name: trimmed });
    await refreshTask(ctx, target.task);
    clearBoardError(ctx);
  } catch (error) {
    const text = failureText(error, CREATE_SUBTASK_FAILED_TEXT);
    setBoardError(ctx, text);
    await refreshQuietly(ctx, target.task);
    throw error instanceof Error ? error : new Error(text);
  }
  const task = findTask(ctx, id);
  if (task && !task.expanded) replaceTask(ctx, task, { ...task, expanded: true });
}

export async function updateSubtask(ctx: BoardContext, id: string, subtaskId: string, changes: SubtaskChanges): Promise<void> {
  const draft = findDraft(ctx, id);
  if (draft) {
    const subtasks = draft.subtasks.map((subtask) => (subtask.id === subtaskId ? { ...subtask, ...changes } : subtask));
    changeDraft(ctx, draft, { subtasks });
    return;
  }
  const target = serviceTarget(ctx, id);
  const subtask = target?.task.subtasks.find((candidate) => candidate.id === subtaskId);
  if (!target || !subtask || !isServiceId(subtaskId)) return;
  const body: SubtaskChanges = {};
  if (changes.name !== undefined && changes.name !== subtask.name) body.name = changes.name;
  if (changes.completed !== undefined && changes.completed !== subtask.completed) body.completed = changes.completed;
  if (Object.keys(body).length === 0) return;
  await changeOnService(ctx, target.task, UPDATE_SUBTASK_FAILED_TEXT, () => ctx.api.patchSubtask(target.todoId, subtaskId, body));
}

function moved<T>(list: readonly T[], from: number, to: number): T[] {
  const next = [...list];
  const [item] = next.splice(from, 1);
  next.splice(to, 0, item as T);
  return next;
}

const serviceIdOrNull = (subtask: TaskSubtask | undefined) => (subtask && isServiceId(subtask.id) ? subtask.id : null);

export async function moveSubtask(ctx: BoardContext, id: string, fromIndex: number, toIndex: number): Promise<void> {
  const draft = findDraft(ctx, id);
  const owner = draft ?? findTask(ctx, id);
  if (!owner) return;
  const count = owner.subtasks.length;
  const inside = (index: number) => Number.isInteger(index) && index >= 0 && index < count;
  if (!inside(fromIndex) || !inside(toIndex) || fromIndex === toIndex) return;
  const order = moved(owner.subtasks, fromIndex, toIndex);
  if (draft) {
    changeDraft(ctx, draft, { subtasks: order });
    return;
  }
  const target = serviceTarget(ctx, id);
  const subtask = order[toIndex];
  if (!target || !subtask || !isServiceId(subtask.id)) return;
  const neighbours = { previous_subtask_id: serviceIdOrNull(order[toIndex - 1]), next_subtask_id: serviceIdOrNull(order[toIndex + 1]) };
  await changeOnService(ctx, target.task, MOVE_SUBTASK_FAILED_TEXT, () => ctx.api.moveSubtask(target.todoId, subtask.id, neighbours));
}

/**
 * Brings the service's subtasks from `before` to `after`: deletions, changes and creations,
 * then, only when the order of service ids changed, every subtask moved in turn to its place.
 */
export async function sendSubtaskDifference(
  api: BoardApi,
  todoId: string,
  before: readonly TaskSubtask[],
  after: readonly TaskSubtask[],
): Promise<void> {
  const kept = new Set(after.map((subtask) => subtask.id));
  for (const subtask of before) {
    if (isServiceId(subtask.id) && !kept.has(subtask.id)) await api.deleteSubtask(todoId, subtask.id);
  }
  const previous = new Map(before.map((subtask) => [subtask.id, subtask]));
  const afterIds: string[] = [];
  for (const subtask of after) {
    if (isServiceId(subtask.id)) {
      const old = previous.get(subtask.id);
      if (old && (old.name !== subtask.name || old.completed !== subtask.completed)) {
        await api.patchSubtask(todoId, subtask.id, { name: subtask.name, completed: subtask.completed });
      }
      afterIds.push(subtask.id);
      continue;
    }
    const created = await api.createSubtask(todoId, { name: subtask.name });
    if (isServiceId(created?.id)) afterIds.push(created.id);
  }
  const beforeIds = before.map((subtask) => subtask.id).filter(isServiceId);
  const reordered = beforeIds.length !== afterIds.length || afterIds.some((subtaskId, index) => beforeIds[index] !== subtaskId);
  if (!reordered) return;
  for (const [index, subtaskId] of afterIds.entries()) {
    await api.moveSubtask(todoId, subtaskId, {
      previous_subtask_id: afterIds[index - 1] ?? null,
      next_subtask_id: afterIds[index + 1] ?? null,
    });
  }
}

/** The editor's save: the task's fields and its whole subtask list; a failure is raised. */
export async function saveTaskDetail(ctx: BoardContext, id: string, changes: TaskPatch, subtasks: readonly TaskSubtask[]): Promise<void> {
  const task = findDraft(ctx, id) ? undefined : findTask(ctx, id);
  if (!task || !isServiceId(remoteId(task))) {
    await patchTask(ctx, id, { ...changes, subtasks: [...subtasks] });
    return;
  }
  if (!mayChange(ctx, task)) return;
  if (!ctx.token()) {
    setBoardError(ctx, MISSING_TOKEN_TEXT);
    throw new Error(MISSING_TOKEN_TEXT);
  }
  const todoId = remoteId(task);
  const { subtasks: _ignored, status, ...rest } = withCompletedSchedule(changes, task);
  const fields: TaskPatch = rest;
  try {
    if (status !== undefined && (status === '已完成') !== task.completed) {
      if (await completeTask(ctx, id, status === '已完成')) fields.status = status;
    } else if (status !== undefined) {
      fields.status = status;
    }
    const before = findTask(ctx, id) ?? task;
    replaceTask(ctx, before, { ...before, ...fields, subtasks: [...subtasks] });
    await sendTaskPatch(ctx, todoId, fields, before);
    await sendSubtaskDifference(ctx.api, todoId, task.subtasks, subtasks);
    await refreshTask(ctx, before);
    clearBoardError(ctx);
  } catch (error) {
    await refreshQuietly(ctx, task);
    const text = failureText(error, SAVE_DETAIL_FAILED_TEXT);
    setBoardError(ctx, text);
    throw error instanceof Error ? error : new Error(text);
  }
}
