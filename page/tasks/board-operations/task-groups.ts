// The user's task groups: create, rename, delete, and moving all tasks of one group to another.
import type { TaskGroup, TaskRecord } from '../task-record';
import { UNGROUPED_LABEL, isServiceId } from '../task-vocabulary';
import { upsertCachedTodos } from '../todo-cache';
import {
  MISSING_TOKEN_TEXT,
  clearBoardError,
  remoteId,
  setBoardError,
  type BoardContext,
} from './board-context';

export const CREATE_GROUP_FAILED_TEXT = 'Create group failed';
export const NOT_SERVICE_GROUP_TEXT = '任务分组不是后端数据';
export const RENAME_FAILED_TEXT = 'Rename failed';
export const DEFAULT_GROUP_TEXT = '默认分组不能删除';
export const DELETE_FAILED_TEXT = 'Delete failed';
export const NOT_SERVICE_MOVE_TEXT = '任务或目标分组不是后端数据';
export const MOVE_FAILED_TEXT = 'Move failed';

const findGroup = (ctx: BoardContext, name: string) => ctx.store.taskGroups.find((group) => group.name === name);

/** The tasks the user files in the group (participating tasks live in "协作任务", not in it). */
const tasksOfGroup = (ctx: BoardContext, name: string) =>
  ctx.store.tasks.filter((task) => task.group === name && !task.isParticipating);

export async function createTaskGroup(ctx: BoardContext, name: string): Promise<TaskGroup | null> {
  const trimmed = name.trim();
  if (trimmed === '') return null;
  const existing = findGroup(ctx, trimmed);
  if (existing) return existing;
  if (!ctx.token()) {
    setBoardError(ctx, MISSING_TOKEN_TEXT);
    return null;
  }
  try {
    const answer = await ctx.api.createTodoGroup({ name: trimmed });
    const group: TaskGroup = { id: answer.id, name: answer.name, isDefault: answer.is_default ?? false };
    ctx.store.taskGroups.push(group);
    clearBoardError(ctx);
    return group;
  } catch {
    setBoardError(ctx, CREATE_GROUP_FAILED_TEXT);
    return null;
  }
}

/** Renames the group and its tasks at once; a refusal of the service is shown, not undone. */
export async function renameTaskGroup(ctx: BoardContext, oldName: string, newName: string): Promise<boolean> {
  const name = newName.trim();
  if (name === '' || name === oldName) return false;
  const group = findGroup(ctx, oldName);
  if (!group || !isServiceId(group.id)) {
    setBoardError(ctx, NOT_SERVICE_GROUP_TEXT);
    return false;
  }
  ctx.store.$patch((state) => {
    state.taskGroups = state.taskGroups.map((candidate) => (candidate.id === group.id ? { ...candidate, name } : candidate));
    state.tasks = state.tasks.map((task) => (task.group === oldName && !task.isParticipating ? { ...task, group: name } : task));
  });
  try {
    await ctx.api.updateTodoGroup(group.id, { name });
    clearBoardError(ctx);
    return true;
  } catch {
    setBoardError(ctx, RENAME_FAILED_TEXT);
    return false;
  }
}

export async function deleteTaskGroupByName(ctx: BoardContext, name: string): Promise<boolean> {
  const group = findGroup(ctx, name);
  if (!group || !isServiceId(group.id)) {
    setBoardError(ctx, NOT_SERVICE_GROUP_TEXT);
    return false;
  }
  if (group.isDefault) {
    setBoardError(ctx, DEFAULT_GROUP_TEXT);
    return false;
  }
  try {
    await ctx.api.deleteTodoGroup(group.id);
    // The service keeps the group's to-dos without a group; the board shows them so at once.
    ctx.store.$patch((state) => {
      state.taskGroups = state.taskGroups.filter((candidate) => candidate.id !== group.id);
      state.tasks = state.tasks.map((task) =>
        task.group === name && !task.isParticipating ? { ...task, group: UNGROUPED_LABEL, groupId: null } : task,
      );
    });
    clearBoardError(ctx);
    return true;
  } catch {
    setBoardError(ctx, DELETE_FAILED_TEXT);
    return false;
  }
}

/**
 * Moves every task of one group into another: checked first, shown at once, then sent in
 * parallel. A failed move puts the tasks back in their group and starts a full load, so a
 * group deletion waiting on this move never runs while its tasks are still in it.
 */
export async function moveTasksToGroup(ctx: BoardContext, fromName: string, toName: string): Promise<boolean> {
  if (!fromName || !toName || fromName === toName) return true;
  const moving = tasksOfGroup(ctx, fromName);
  if (moving.length === 0) return true;
  const target = findGroup(ctx, toName);
  const userId = ctx.currentUserId();
  const sendable = moving.filter(
    (task) => isServiceId(remoteId(task)) && userId !== null && (task.ownerUserId === userId || task.participantUserIds.includes(userId)),
  );
  if (!ctx.token() || !target || !isServiceId(target.id) || sendable.length === 0) {
    setBoardError(ctx, NOT_SERVICE_MOVE_TEXT);
    return false;
  }
  const movingKeys = new Set(moving.map(ctx.boardKey));
  const previous = new Map<string, Pick<TaskRecord, 'group' | 'groupId'>>();
  ctx.store.tasks = ctx.store.tasks.map((task) => {
    const key = ctx.boardKey(task);
    if (!movingKeys.has(key)) return task;
    previous.set(key, { group: task.group, groupId: task.groupId });
    return { ...task, group: target.name, groupId: target.id };
  });
  const ids = [...new Set(sendable.map(remoteId))];
  try {
    const answers = await Promise.all(ids.map((id) => ctx.api.replaceTodo(id, { group_id: target.id })));
    upsertCachedTodos(answers, 'task-board');
    clearBoardError(ctx);
    return true;
  } catch {
    ctx.store.tasks = ctx.store.tasks.map((task) => {
      const before = previous.get(ctx.boardKey(task));
      return before ? { ...task, ...before } : task;
    });
    // The full load clears the error as it starts; the failure must outlive that.
    ctx.startFullLoad();
    setBoardError(ctx, MOVE_FAILED_TEXT);
    return false;
  }
}
