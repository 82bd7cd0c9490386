// Dragging a task to a place in its own group or into another group.
import type { TaskRecord } from '../task-record';
import { UNGROUPED_LABEL, isServiceId } from '../task-vocabulary';
import {
  clearBoardError,
  failureText,
  findTask,
  mayChange,
  remoteId,
  setBoardError,
  type BoardContext,
} from './board-context';
import { MOVE_FAILED_TEXT } from './task-groups';

export const PARTICIPATING_TASK_GROUP_TEXT = '参与任务固定显示在默认分组';
export const NOT_SERVICE_TARGET_GROUP_TEXT = '目标分组不是后端数据';

export interface TaskMovePlan {
  /** The board list with the task at its new place. */
  tasks: TaskRecord[];
  previous_todo_id: string | null;
  next_todo_id: string | null;
}

const serviceIdOf = (task: TaskRecord | undefined) => (task && isServiceId(remoteId(task)) ? remoteId(task) : null);

/**
 * Where the task lands in `group`: before `beforeId` when that task is in the group, else after
 * the group's last task (at the start of the list for an empty group). The neighbours sent are
 * the nearest tasks with service ids on either side, within the group.
 */
export function planTaskMove(
  list: readonly TaskRecord[],
  moving: TaskRecord,
  group: string,
  groupId: string | null,
  beforeId: string | null,
  boardKey: (task: TaskRecord) => string,
): TaskMovePlan {
  const movingKey = boardKey(moving);
  const rest = list.filter((task) => boardKey(task) !== movingKey);
  const inGroup = (task: TaskRecord) => task.group === group && !task.isParticipating;
  const members = rest.filter(inGroup);
  const before = beforeId === null ? undefined : members.find((task) => task.id === beforeId || boardKey(task) === beforeId);
  let insertAt: number;
  let memberIndex: number;
  if (before) {
    insertAt = rest.indexOf(before);
    memberIndex = members.indexOf(before);
  } else if (members.length > 0) {
    insertAt = rest.indexOf(members[members.length - 1] as TaskRecord) + 1;
    memberIndex = members.length;
  } else {
    insertAt = 0;
    memberIndex = 0;
  }
  const moved = { ...moving, group, groupId };
  const tasks = [...rest.slice(0, insertAt), moved, ...rest.slice(insertAt)];
  const previousMember = members.slice(0, memberIndex).reverse().find((task) => serviceIdOf(task) !== null);
  const nextMember = members.slice(memberIndex).find((task) => serviceIdOf(task) !== null);
  return { tasks, previous_todo_id: serviceIdOf(previousMember), next_todo_id: serviceIdOf(nextMember) };
}

export async function moveTaskToGroup(
  ctx: BoardContext,
  id: string,
  groupName: string | null = null,
  beforeId: string | null = null,
): Promise<boolean> {
  const task = findTask(ctx, id);
  if (!task || !mayChange(ctx, task)) return false;
  if (task.isParticipating) {
    setBoardError(ctx, PARTICIPATING_TASK_GROUP_TEXT);
    return false;
  }
  const group = groupName ?? task.group;
  const changesGroup = group !== task.group;
  let groupId = task.groupId;
  if (changesGroup) {
    const target = ctx.store.taskGroups.find((candidate) => candidate.name === group);
    if (group !== UNGROUPED_LABEL && (!target || !isServiceId(target.id))) {
      setBoardError(ctx, NOT_SERVICE_TARGET_GROUP_TEXT);
      return false;
    }
    groupId = group === UNGROUPED_LABEL ? null : (target?.id ?? null);
  }
  const previousList = ctx.store.tasks.slice();
  const plan = planTaskMove(previousList, task, group, groupId, beforeId, ctx.boardKey);
  ctx.store.tasks = plan.tasks;
  const todoId = remoteId(task);
  if (!ctx.token() || !isServiceId(todoId)) return true;
  try {
    if (changesGroup) await ctx.api.replaceTodo(todoId, { group_id: groupId });
    await ctx.api.moveTodo(todoId, { previous_todo_id: plan.previous_todo_id, next_todo_id: plan.next_todo_id });
    clearBoardError(ctx);
    return true;
  } catch (error) {
    ctx.store.tasks = previousList;
    setBoardError(ctx, failureText(error, MOVE_FAILED_TEXT));
    return false;
  }
}
