// The today view's task record, converted from a service to-do, and which to-dos belong on a day.
import { isRepeatingTemplate } from './native-reminder-list';
import { completeSchedule, validSeconds } from './schedule-rule';
import { liveSubtasks, priorityFromService, type ServiceTodo } from './task-record';
import type { TaskPriority } from './task-vocabulary';
import { DAY_MS } from './today-calendar';
import { isOccurrence, todoKey } from './todo-cache';

export interface TodaySubtask {
  id: string;
  name: string;
  completed: boolean;
}

export interface TodayReminder {
  /** Seconds. */
  triggerAt: number;
  recurrence: 'once';
  lastTriggeredAt: null;
}

/** Times in Unix seconds. */
export interface TodayTask {
  key: string;
  id: string;
  isRepeatOccurrence: boolean;
  templateTodoId: string | null;
  occurrenceAt: number | null;
  occurrenceReminderAt: number | null;
  occurrenceCompletedAt: number | null;
  occurrenceManualStatus: string | null;
  isOwner: boolean;
  name: string;
  description: string;
  source: string;
  priority: TaskPriority;
  startAt: number | null;
  dueAt: number | null;
  reminder: TodayReminder | null;
  createdAt: number;
  completed: boolean;
  collapsed: boolean;
  expanded: boolean;
  deletedAt: number | null;
  subtasks: TodaySubtask[];
}

const isSet = (value: unknown) => value !== null && value !== undefined && value !== '' && value !== 0 && value !== false;
const text = (value: unknown) => (typeof value === 'string' ? value : '');

function participantUserId(participant: { user_id?: unknown; user?: { id?: unknown } | null }): string {
  return text(participant.user?.id) || text(participant.user_id);
}

export function isTodoOwner(todo: ServiceTodo, userId: string | null): boolean {
  return todo.viewer_role === 'owner' || (userId !== null && todo.user_id === userId);
}

function completedFor(todo: ServiceTodo, isOwner: boolean, userId: string | null): boolean {
  if (isOwner) return todo.completed === true || isSet(todo.completed_at) || isSet(todo.occurrence_completed_at);
  const participants = Array.isArray(todo.participants) ? todo.participants : [];
  return participants.some((participant) => participantUserId(participant) === userId && participant.completed === true);
}

function reminderOf(todo: ServiceTodo): TodayReminder | null {
  if (isOccurrence(todo)) {
    const at = validSeconds(todo.occurrence_reminder_at);
    return at === null ? null : { triggerAt: at, recurrence: 'once', lastTriggeredAt: null };
  }
  if (!todo.reminder) return null;
  return { triggerAt: validSeconds(todo.reminder.remind_at) ?? 0, recurrence: 'once', lastTriggeredAt: null };
}

export function todayTaskFromService(todo: ServiceTodo, userId: string | null): TodayTask {
  const isOwner = isTodoOwner(todo, userId);
  const schedule = completeSchedule(todo.start_at, todo.due_at, todo.created_at);
  const collapsed = todo.collapsed === true;
  return {
    key: todoKey(todo),
    id: String(todo.id),
    isRepeatOccurrence: todo.is_repeat_occurrence === true,
    templateTodoId: todo.template_todo_id ?? null,
    occurrenceAt: validSeconds(todo.occurrence_at),
    occurrenceReminderAt: validSeconds(todo.occurrence_reminder_at),
    occurrenceCompletedAt: validSeconds(todo.occurrence_completed_at),
    occurrenceManualStatus: todo.occurrence_manual_status ?? null,
    isOwner,
    name: text(todo.name),
    description: text(todo.description) || text(todo.raw_input),
    source: text(todo.source) || '手动创建',
    priority: priorityFromService(todo.priority),
    startAt: schedule.startAt,
    dueAt: schedule.dueAt,
    reminder: reminderOf(todo),
    createdAt: validSeconds(todo.created_at) ?? 0,
    completed: completedFor(todo, isOwner, userId),
    collapsed,
    expanded: !collapsed,
    deletedAt: validSeconds(todo.deleted_at),
    subtasks: liveSubtasks(todo.subtasks).map((subtask) => ({
      id: text(subtask.id),
      name: text(subtask.name),
      completed: subtask.completed === true || isSet(subtask.completed_at),
    })),
  };
}

export const sameSubtasks = (a: readonly TodaySubtask[], b: readonly TodaySubtask[]) =>
  a === b ||
  (a.length === b.length &&
    a.every((subtask, index) => {
      const other = b[index]!;
      return subtask === other || (subtask.id === other.id && subtask.name === other.name && subtask.completed === other.completed);
    }));

/**
 * Whether two task records say the same. A re-read keeps the task it already shows when nothing
 * of it changed, so the view redraws only the changed cards.
 */
export function sameTodayTask(a: TodayTask, b: TodayTask): boolean {
  if (a === b) return true;
  for (const key of Object.keys(a) as Array<keyof TodayTask>) {
    if (key === 'subtasks' || key === 'reminder') continue;
    if (a[key] !== b[key]) return false;
  }
  return (
    Object.keys(a).length === Object.keys(b).length &&
    (a.reminder === b.reminder || (a.reminder !== null && b.reminder !== null && a.reminder.triggerAt === b.reminder.triggerAt)) &&
    sameSubtasks(a.subtasks, b.subtasks)
  );
}

// Day tests on milliseconds, with the day given by its start.

const toMs = (seconds: unknown) => {
  const value = validSeconds(seconds);
  return value === null ? null : value * 1000;
};

export function liesOnDay(milliseconds: number | null, dayStart: number): boolean {
  return milliseconds !== null && milliseconds >= dayStart && milliseconds < dayStart + DAY_MS;
}

export function overlapsDay(start: number | null, end: number | null, dayStart: number): boolean {
  if (start === null || end === null) return false;
  return Math.min(start, end) < dayStart + DAY_MS && Math.max(start, end) >= dayStart;
}

export function isCrossDay(start: number | null, end: number | null, dayStart: number): boolean {
  return start !== null && end !== null && Math.abs(end - start) > DAY_MS && overlapsDay(start, end, dayStart);
}

function isCanceled(todo: ServiceTodo): boolean {
  return (
    todo.manual_status === 'canceled' || todo.occurrence_manual_status === 'canceled' || todo.display_status === 'canceled'
  );
}

/** Whether a service record belongs on the day starting at `dayStart` (milliseconds). */
export function isTodoVisibleOnDay(todo: ServiceTodo, dayStart: number): boolean {
  if (isSet(todo.deleted_at) || isCanceled(todo) || isRepeatingTemplate(todo)) return false;
  const start = toMs(todo.start_at);
  const due = toMs(todo.due_at);
  if (todo.completed !== true && due !== null && due < dayStart && !isCrossDay(start, due, dayStart)) return true;
  if (start !== null && due !== null) return overlapsDay(start, due, dayStart);
  return liesOnDay(start ?? due ?? toMs(todo.created_at), dayStart);
}

/** The template id a task's occurrence operations go to. */
export function templateIdOf(task: Pick<TodayTask, 'templateTodoId' | 'id'>): string {
  return task.templateTodoId || task.id;
}
