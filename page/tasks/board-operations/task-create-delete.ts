// Creating a board task (with its participants) and deleting one.
import { createTodoBody, taskFromService, type ServiceTodo, type TaskDraftFields, type TaskRecord } from '../task-record';
import { isServiceId } from '../task-vocabulary';
import { removeCachedTodo, upsertCachedTodo } from '../todo-cache';
import {
  MISSING_TOKEN_TEXT,
  NOT_PERMITTED_TEXT,
  clearBoardError,
  failureText,
  findTask,
  mayChange,
  ownsTask,
  remoteId,
  setBoardError,
  type BoardContext,
} from './board-context';
import { DELETE_FAILED_TEXT, MOVE_FAILED_TEXT } from './task-groups';

export const CREATE_FAILED_TEXT = 'Create failed';
export const PARTICIPANT_SYNC_FAILED_TEXT = '参与人同步失败';
export const NOT_SERVICE_TASK_TEXT = '任务不是后端数据';

export interface BoardTaskFields extends TaskDraftFields {
  group?: string;
  groupId?: string | null;
}

export interface CreateBoardTaskOptions {
  insert?: 'top' | 'bottom';
}

function participantIdsOf(todo: ServiceTodo): string[] {
  return (todo.participants ?? []).map((participant) => participant.user_id || participant.user?.id || '').filter(Boolean);
}

/**
 * Makes sure every requested participant is on the new task and nudges the ones this step
 * added. Answers the task as the service holds it afterwards.
 */
async function completeParticipants(ctx: BoardContext, record: ServiceTodo, requested: readonly string[]): Promise<ServiceTodo> {
  const present = new Set(participantIdsOf(record));
  const missing = requested.filter((id) => !present.has(id));
  if (missing.length === 0) return record;
  await ctx.api.replaceParticipants(record.id, [...new Set([...present, ...requested])]);
  const updated = await ctx.api.getTodo(record.id);
  // A nudge is a courtesy: one that fails must not hold up the others or the creation.
  await Promise.allSettled(missing.map((userId) => ctx.api.nudgeParticipant(record.id, userId)));
  return updated;
}

/** Creates the task on the service and shows it; answers its id. A failed creation is raised. */
export async function createBoardTask(
  ctx: BoardContext,
  title: string,
  fields: BoardTaskFields = {},
  options: CreateBoardTaskOptions = {},
): Promise<string | null> {
  if (!ctx.token()) {
    setBoardError(ctx, MISSING_TOKEN_TEXT);
    return null;
  }
  const namedGroup = fields.group ? ctx.store.taskGroups.find((group) => group.name === fields.group) : undefined;
  const groupId = fields.groupId ?? namedGroup?.id ?? null;
  const requested = [...new Set((fields.participantUserIds ?? []).filter(isServiceId))];
  const body = createTodoBody(title, { ...fields, participantUserIds: requested }, isServiceId(groupId) ? groupId : null, ctx.nowSeconds());

  let record: ServiceTodo;
  try {
    record = await ctx.api.createTodo(body);
  } catch (error) {
    const text = failureText(error, CREATE_FAILED_TEXT);
    setBoardError(ctx, text);
    throw error instanceof Error ? error : new Error(text);
  }
  let participantError: string | null = null;
  if (isServiceId(record.id)) {
    try {
      record = await ctx.api.getTodo(record.id);
      record = await completeParticipants(ctx, record, requested);
    } catch (error) {
      participantError = failureText(error, PARTICIPANT_SYNC_FAILED_TEXT);
    }
  }
  const rawInput = (fields.rawInput ?? '').trim();
  if (!record.raw_input && rawInput !== '') record = { ...record, raw_input: rawInput };

  upsertCachedTodo(record, 'task-board');
  ctx.syncNativeReminders();
  const task = taskFromService(record, ctx.store.taskGroups, ctx.currentUserId(), ctx.nowSeconds());
  const list = ctx.store.tasks.slice();
  const sameGroup = list.map((candidate, index) => ({ candidate, index })).filter(({ candidate }) => candidate.group === task.group);
  let at: number;
  if (options.insert === 'bottom') at = sameGroup.length > 0 ? (sameGroup[sameGroup.length - 1]?.index ?? 0) + 1 : list.length;
  else at = sameGroup[0]?.index ?? 0;
  list.splice(at, 0, task);
  ctx.store.tasks = list;
  ctx.analytics.taskCreated(task);
  const placementError = options.insert === 'bottom' ? await placeAfter(ctx, record.id, list.slice(0, at), task.group) : null;
  const error = participantError ?? placementError;
  if (error === null) clearBoardError(ctx);
  else setBoardError(ctx, error);
  return task.id;
}

/**
 * The service puts a new to-do first in its group; one shown at the bottom is moved after the
 * group's last task there too, so a later drag computes its neighbours from the same order.
 * A refused move keeps the task and says so.
 */
async function placeAfter(ctx: BoardContext, todoId: string, before: readonly TaskRecord[], group: string): Promise<string | null> {
  const previous = before.filter((candidate) => candidate.group === group && isServiceId(remoteId(candidate))).pop();
  if (!previous || !isServiceId(todoId)) return null;
  try {
    await ctx.api.moveTodo(todoId, { previous_todo_id: remoteId(previous), next_todo_id: null });
    return null;
  } catch (error) {
    return failureText(error, MOVE_FAILED_TEXT);
  }
}

/**
 * Deletes the task for everyone, so only its owner may: a participant's delete would remove
 * the owner's task.
 */
export async function deleteTask(ctx: BoardContext, id: string): Promise<boolean> {
  const task = findTask(ctx, id);
  const todoId = task ? remoteId(task) : id;
  if (!isServiceId(todoId)) {
    setBoardError(ctx, NOT_SERVICE_TASK_TEXT);
    return false;
  }
  if (!mayChange(ctx, task)) return false;
  if (task.isParticipating || !ownsTask(ctx, task)) {
    setBoardError(ctx, NOT_PERMITTED_TEXT);
    return false;
  }
  if (!ctx.token()) {
    setBoardError(ctx, MISSING_TOKEN_TEXT);
    return false;
  }
  try {
    await ctx.api.deleteTodo(todoId);
  } catch {
    setBoardError(ctx, DELETE_FAILED_TEXT);
    return false;
  }
  removeCachedTodo(todoId, 'task-board');
  ctx.syncNativeReminders();
  ctx.store.tasks = ctx.store.tasks.filter((candidate) => remoteId(candidate) !== todoId && candidate.id !== todoId);
  clearBoardError(ctx);
  return true;
}
