// How a task's status follows its times, and what setting or toggling a status does. The board
// remembers, per task, the status a task had before it was blocked or completed, so that
// unblocking it gives that status back rather than one worked out from the clock.
import type { TaskStatus } from '../task-vocabulary';

export const PARTICIPATING_STATUS_TEXT = '参与任务不能修改状态，只能设置完成';
export const PARTICIPATING_ONLY_COMPLETE_TEXT = '参与任务只能设置完成状态';
export const BLOCKED_TEXT = '已标记为阻塞中';
export const RESTORED_PREFIX = '已按时间恢复为';
export const COMPLETED_BY_CHECK_TEXT = '已完成状态由任务完成勾选控制';

export type ScheduleStatus = Extract<TaskStatus, '待开始' | '进行中' | '已逾期'>;
const REMEMBERED: readonly TaskStatus[] = ['待开始', '进行中', '已逾期'];

export interface StatusSubject {
  status: TaskStatus;
  completed: boolean;
  startAt: number | null;
  dueAt: number | null;
}

const usable = (value: number | null) => typeof value === 'number' && Number.isFinite(value) && value > 0;

/** The status the clock gives: overdue past the due, in progress between start and due, else waiting. */
export function scheduleStatus(startAt: number | null, dueAt: number | null, nowSeconds: number): ScheduleStatus {
  if (usable(dueAt) && (dueAt as number) < nowSeconds) return '已逾期';
  if (usable(startAt) && usable(dueAt) && (startAt as number) <= nowSeconds && nowSeconds <= (dueAt as number)) return '进行中';
  return '待开始';
}

/**
 * The status a task gets for new times, or null when it keeps its own: a completed or blocked
 * task is not moved by its clock.
 */
export function timeBasedStatus(task: StatusSubject, nowSeconds: number): ScheduleStatus | null {
  if (task.completed || task.status === '已完成' || task.status === '阻塞中') return null;
  return scheduleStatus(task.startAt, task.dueAt, nowSeconds);
}

/** The statuses each task had before it was blocked or completed, for as long as the board lives. */
export class PreBlockStatuses {
  private readonly statuses = new Map<string, ScheduleStatus>();

  remember(taskId: string, status: TaskStatus): void {
    if (REMEMBERED.includes(status)) this.statuses.set(taskId, status as ScheduleStatus);
  }

  recall(taskId: string): ScheduleStatus | undefined {
    return this.statuses.get(taskId);
  }
}

export interface RuleSubject extends StatusSubject {
  id: string;
  isParticipating: boolean;
}

/** What setting a status on a stored task comes to. */
export type StatusStep =
  | { kind: 'refuse'; text: string }
  | { kind: 'complete' }
  | { kind: 'patch'; status: TaskStatus }
  | { kind: 'set'; status: TaskStatus };

/** Decides the step for status `next` and remembers the status it leaves when it blocks or completes. */
export function statusStep(task: RuleSubject, next: TaskStatus, memory: PreBlockStatuses): StatusStep {
  if (task.isParticipating && next !== '已完成') return { kind: 'refuse', text: PARTICIPATING_ONLY_COMPLETE_TEXT };
  if (next === '已完成' || next === '阻塞中') memory.remember(task.id, task.status);
  if (next === '已完成') return task.completed ? { kind: 'patch', status: next } : { kind: 'complete' };
  if (task.completed) return { kind: 'patch', status: next };
  return { kind: 'set', status: next };
}

/** The outcome of the blocked toggle: the status to set and what the user is told. */
export type BlockedToggle = { kind: 'refuse'; text: string } | { kind: 'set'; status: TaskStatus; text: string };

/** Blocks an unblocked task; unblocks a blocked one to its remembered status, else the clock's. */
export function blockedToggle(task: RuleSubject, memory: PreBlockStatuses, nowSeconds: number): BlockedToggle {
  if (task.isParticipating) return { kind: 'refuse', text: PARTICIPATING_STATUS_TEXT };
  if (task.status !== '阻塞中') return { kind: 'set', status: '阻塞中', text: BLOCKED_TEXT };
  const status = memory.recall(task.id) ?? scheduleStatus(task.startAt, task.dueAt, nowSeconds);
  return { kind: 'set', status, text: `${RESTORED_PREFIX}${status}` };
}

/** The hint under the detail editor's status button. */
export function statusButtonHint(status: TaskStatus, isParticipating: boolean): string {
  if (isParticipating) return '参与任务状态只读';
  if (status === '阻塞中') return '点击按时间恢复任务状态';
  if (status === '已完成') return COMPLETED_BY_CHECK_TEXT;
  return '点击标记为阻塞中';
}

/** A press on the detail editor's status button: never a list, only block or restore. */
export function statusButtonPress(
  form: { status: TaskStatus; startAt: number | null; dueAt: number | null },
  isParticipating: boolean,
  nowSeconds: number,
): { kind: 'refuse'; text: string } | { kind: 'set'; status: TaskStatus; text: string } {
  if (isParticipating) return { kind: 'refuse', text: PARTICIPATING_STATUS_TEXT };
  if (form.status === '已完成') return { kind: 'refuse', text: COMPLETED_BY_CHECK_TEXT };
  if (form.status === '阻塞中') {
    const status = scheduleStatus(form.startAt, form.dueAt, nowSeconds);
    return { kind: 'set', status, text: `${RESTORED_PREFIX}${status}` };
  }
  return { kind: 'set', status: '阻塞中', text: BLOCKED_TEXT };
}
