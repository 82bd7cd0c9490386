// Field changes of a task: shown at once, then sent; a draft card changes only locally.
import { repeatRuleForDate, repeatTypeHasRule, type RepeatRule } from '../repeat-rule';
import { completeSchedule } from '../schedule-rule';
import { patchTodoBody, type TaskRecord } from '../task-record';
import { isServiceId, type RepeatType, type TaskPriority, type TaskStatus } from '../task-vocabulary';
import { upsertCachedTodo } from '../todo-cache';
import type { DraftTask } from '../workspace-store';
import {
  SYNC_FAILED_TEXT,
  clearBoardError,
  failureText,
  findDraft,
  findTask,
  mayChange,
  refreshTask,
  remoteId,
  replaceDraft,
  replaceTask,
  setBoardError,
  type BoardContext,
} from './board-context';
import { completeTask } from './task-completion';

export type TaskPatch = Partial<TaskRecord>;

const has = (patch: TaskPatch, field: keyof TaskRecord) => Object.prototype.hasOwnProperty.call(patch, field);

/** A patch that names the start or the due carries both, completed by the schedule rule. */
export function withCompletedSchedule(patch: TaskPatch, base: TaskRecord): TaskPatch {
  if (!has(patch, 'startAt') && !has(patch, 'dueAt')) return patch;
  const start = has(patch, 'startAt') ? patch.startAt : base.startAt;
  const due = has(patch, 'dueAt') ? patch.dueAt : base.dueAt;
  const schedule = completeSchedule(start, due, base.createdAt);
  return { ...patch, startAt: schedule.startAt, dueAt: schedule.dueAt };
}

function modifyDraft(ctx: BoardContext, draft: DraftTask, changes: Partial<DraftTask>, reportedFields: readonly string[]): void {
  replaceDraft(ctx, draft, { ...draft, ...changes, selected: true });
  ctx.analytics.draftModified(draft, reportedFields);
}

export async function patchTask(ctx: BoardContext, id: string, patch: TaskPatch): Promise<void> {
  const draft = findDraft(ctx, id);
  if (draft) {
    const completed = withCompletedSchedule(patch, draft);
    const pendingAction = draft.pendingAction === 'create' || draft.pendingAction === 'delete' ? draft.pendingAction : 'update';
    modifyDraft(ctx, draft, { ...completed, pendingAction }, Object.keys(patch));
    return;
  }
  const task = findTask(ctx, id);
  if (!task) return;
  if (task.ownerUserId !== '' && !mayChange(ctx, task)) return;
  const changes = withCompletedSchedule(patch, task);

  if (has(changes, 'status') && changes.status === '已完成' && !task.completed) {
    if (!(await completeTask(ctx, id, true))) return;
    const { status: _status, ...rest } = changes;
    if (Object.keys(rest).length > 0) await patchTask(ctx, id, rest);
    return;
  }
  if (has(changes, 'status') && changes.status !== '已完成' && task.completed) {
    if (!(await completeTask(ctx, id, false))) return;
    if (findTask(ctx, id)?.completed === false) await patchTask(ctx, id, changes);
    return;
  }

  replaceTask(ctx, task, { ...task, ...changes });
  await sendPatch(ctx, remoteId(task), changes, task);
}

/** Sends a field change; a failure is shown and the local change kept. */
export async function sendPatch(ctx: BoardContext, id: string, patch: TaskPatch, before: TaskRecord): Promise<void> {
  try {
    await sendTaskPatch(ctx, id, patch, before);
  } catch (error) {
    setBoardError(ctx, failureText(error, SYNC_FAILED_TEXT));
  }
}

function sameIds(a: readonly string[], b: readonly string[]): boolean {
  const left = new Set(a);
  const right = new Set(b);
  return left.size === right.size && [...left].every((id) => right.has(id));
}

/**
 * The service half of a field change; throws on failure. Participants are replaced only when
 * the owner's set of ids changed, and a participating task never sends its group: it shows
 * "协作任务", a name the service does not know, which would take the owner's task out of its group.
 */
export async function sendTaskPatch(ctx: BoardContext, id: string, patch: TaskPatch, before: TaskRecord): Promise<boolean> {
  if (!ctx.token() || !isServiceId(id)) return false;
  if (!mayChange(ctx, before)) return false;
  const merged = { ...before, ...patch };
  const { participants, participantUserIds, ...rest } = patch;
  if (before.isParticipating) delete rest.group;

  let participantsChanged = false;
  if ((participants !== undefined || participantUserIds !== undefined) && !before.isParticipating) {
    const ids = merged.participantUserIds.filter(isServiceId);
    if (!sameIds(ids, before.participantUserIds.filter(isServiceId))) {
      await ctx.api.replaceParticipants(id, ids);
      participantsChanged = true;
    }
  }
  const body = patchTodoBody(rest, merged, ctx.store.taskGroups, ctx.nowSeconds());
  // A group made on the page only is not the service's to file the task in: its id stays here.
  if (typeof body.group_id === 'string' && !isServiceId(body.group_id)) delete body.group_id;
  // A subtask made on the page has no service id yet; it goes without one.
  if (Array.isArray(body.subtasks)) {
    body.subtasks = (body.subtasks as Array<{ id: string }>).map(({ id, ...subtask }) => (isServiceId(id) ? { id, ...subtask } : subtask));
  }
  if (Object.keys(body).length > 0) {
    const answer = await ctx.api.patchTodo(id, body);
    upsertCachedTodo(answer, 'task-board');
  }
  if (participantsChanged) await refreshTask(ctx, before);
  ctx.analytics.taskFieldModified(merged, Object.keys(patch));
  clearBoardError(ctx);
  return true;
}

export function setTaskPriority(ctx: BoardContext, id: string, priority: TaskPriority): Promise<void> {
  return patchTask(ctx, id, { priority });
}

export function setTaskStatus(ctx: BoardContext, id: string, status: TaskStatus): Promise<void> {
  return patchTask(ctx, id, { status });
}

const NEXT_PRIORITY: Record<string, TaskPriority> = { high: 'medium', medium: 'low', low: 'high' };

export async function cycleTaskPriority(ctx: BoardContext, id: string): Promise<void> {
  const draft = findDraft(ctx, id);
  if (draft) {
    modifyDraft(ctx, draft, { priority: NEXT_PRIORITY[draft.priority] ?? 'high' }, ['priority']);
    return;
  }
  const task = findTask(ctx, id);
  if (!task) return;
  await patchTask(ctx, id, { priority: NEXT_PRIORITY[task.priority] ?? 'high' });
}

const UNIT_FOR_TYPE = { yearly: 'year', monthly: 'month' } as const;

export function setTaskRepeat(ctx: BoardContext, id: string, type: RepeatType, rule?: RepeatRule | null): Promise<void> {
  const target = findDraft(ctx, id) ?? findTask(ctx, id);
  if (!target) return Promise.resolve();
  let repeatRule: RepeatRule | null = null;
  if (repeatTypeHasRule(type)) {
    const unit = type === 'yearly' || type === 'monthly' ? UNIT_FOR_TYPE[type] : 'day';
    repeatRule = rule ?? repeatRuleForDate(target.startAt, unit);
  }
  // A newly chosen "工作日" follows the official holidays until the user says otherwise.
  const fresh = type === 'workday' && target.repeatType !== 'workday' ? { holidayAdjusted: true } : {};
  return patchTask(ctx, id, { repeatType: type, repeatRule, ...fresh });
}

/** Folds or unfolds the subtasks of a draft or a board task; nothing is sent. */
export function toggleTaskExpanded(ctx: BoardContext, id: string): void {
  const draft = findDraft(ctx, id);
  if (draft) {
    replaceDraft(ctx, draft, { ...draft, expanded: !draft.expanded });
    return;
  }
  const task = findTask(ctx, id);
  if (task) replaceTask(ctx, task, { ...task, expanded: !task.expanded });
}
