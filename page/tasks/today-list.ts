// How the today view's task list follows the to-do cache: single records, whole re-reads and the
// cache's change events.
import { isRepeatingTemplate } from './native-reminder-list';
import type { ServiceTodo } from './task-record';
import { isTodoVisibleOnDay, sameTodayTask, todayTaskFromService, type TodayTask } from './today-task';
import { todoKey, type TodoCacheEvent } from './todo-cache';

export interface DayContext {
  /** The selected day's start, milliseconds. */
  dayStart: number;
  userId: string | null;
}

/** Applies one service record: a template drops its plain task, an invisible record its task. */
export function applyTodoRecord(list: readonly TodayTask[], todo: ServiceTodo, context: DayContext): TodayTask[] {
  return applyTodoRecords(list, [todo], context);
}

/**
 * Applies records in order, as one record after another would: a repeating template drops the
 * plain task with its id, a deleted or invisible record drops the task with its key, any other
 * record replaces the task with its key or joins at the end. One pass, for caches of thousands.
 */
export function applyTodoRecords(list: readonly TodayTask[], records: readonly ServiceTodo[], context: DayContext): TodayTask[] {
  // The last word on each key: a task, or null for "gone".
  const outcome = new Map<string, TodayTask | null>();
  const droppedPlainIds = new Set<string>();
  for (const todo of records) {
    if (isRepeatingTemplate(todo)) {
      droppedPlainIds.add(String(todo.id));
      outcome.delete(String(todo.id));
      continue;
    }
    const key = todoKey(todo);
    if (!isTodoVisibleOnDay(todo, context.dayStart)) {
      outcome.set(key, null);
      continue;
    }
    const converted = todayTaskFromService(todo, context.userId);
    if (!converted.isRepeatOccurrence) droppedPlainIds.delete(converted.id);
    outcome.set(key, converted);
  }
  const next: TodayTask[] = [];
  const placed = new Set<string>();
  for (const task of list) {
    if (!task.isRepeatOccurrence && droppedPlainIds.has(task.id) && !outcome.has(task.key)) continue;
    if (!outcome.has(task.key)) {
      next.push(task);
      continue;
    }
    const replacement = outcome.get(task.key);
    placed.add(task.key);
    // An unchanged task stays the same object: its card is not drawn again.
    if (replacement) next.push(sameTodayTask(task, replacement) ? task : replacement);
  }
  for (const [key, task] of outcome) if (task && !placed.has(key)) next.push(task);
  return next;
}

/** Tasks made on this page (empty id, "seed-" or "todo_") stay through a re-read. */
export function isLocalTask(task: TodayTask): boolean {
  return task.id === '' || task.id.startsWith('seed-') || task.id.startsWith('todo_');
}

/** The list after re-reading the whole cache: every record applied, tasks the cache no longer shows dropped. */
export function rereadTodoCache(list: readonly TodayTask[], records: readonly ServiceTodo[], context: DayContext): TodayTask[] {
  const next = applyTodoRecords(list, records, context);
  const visibleKeys = new Set(records.filter((record) => isTodoVisibleOnDay(record, context.dayStart)).map(todoKey));
  return next.filter((task) => isLocalTask(task) || visibleKeys.has(task.key));
}

function isValidRecord(value: unknown): value is ServiceTodo {
  const record = value as ServiceTodo | null;
  return record !== null && typeof record === 'object' && (typeof record.id === 'string' || typeof record.id === 'number');
}

/** Applies a cache change event; malformed parts of it are ignored. */
export function applyTodoCacheEvent(list: readonly TodayTask[], event: Partial<TodoCacheEvent> | null, context: DayContext): TodayTask[] {
  if (event === null || typeof event !== 'object') return [...list];
  if (event.type === 'clear') return [];
  const deleted = new Set((Array.isArray(event.deletedIds) ? event.deletedIds : []).map(String));
  // A "remove" names its task in todoId: the task and all its occurrences go.
  if (event.type === 'remove' && typeof event.todoId === 'string') deleted.add(event.todoId);
  const kept = list.filter(
    (task) => !deleted.has(task.key) && !deleted.has(task.id) && !(task.templateTodoId !== null && deleted.has(task.templateTodoId)),
  );
  const records = [event.todo, ...(Array.isArray(event.todos) ? event.todos : [])].filter(isValidRecord);
  return applyTodoRecords(kept, records, context);
}

/** The keys of cached records visible on the day that the service's answer no longer holds. */
export function missingFromAnswer(cached: readonly ServiceTodo[], answer: readonly ServiceTodo[], dayStart: number): string[] {
  const answered = new Set(answer.map(todoKey));
  return cached.filter((record) => isTodoVisibleOnDay(record, dayStart) && !answered.has(todoKey(record))).map(todoKey);
}
