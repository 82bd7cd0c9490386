// How the today view's task list follows the to-do cache: single records, whole re-reads and the
// cache's change events.
import { isRepeatingTemplate } from './native-reminder-list';
import type { ServiceTodo } from './task-record';
import { isTodoVisibleOnDay, todayTaskFromService, type TodayTask } from './today-task';
import { todoKey, type TodoCacheEvent } from './todo-cache';

export interface DayContext {
  /** The selected day's start, milliseconds. */
  dayStart: number;
  userId: string | null;
}

/** Applies one service record: a template drops its plain task, an invisible record its task. */
export function applyTodoRecord(list: readonly TodayTask[], todo: ServiceTodo, context: DayContext): TodayTask[] {
  if (isRepeatingTemplate(todo)) return list.filter((task) => task.isRepeatOccurrence || task.id !== String(todo.id));
  const key = todoKey(todo);
  if (!isTodoVisibleOnDay(todo, context.dayStart)) return list.filter((task) => task.key !== key);
  const converted = todayTaskFromService(todo, context.userId);
  const index = list.findIndex((task) => task.key === key);
  if (index < 0) return [...list, converted];
  const next = [...list];
  next[index] = converted;
  return next;
}

/** Tasks made on this page (empty id, "seed-" or "todo_") stay through a re-read. */
export function isLocalTask(task: TodayTask): boolean {
  return task.id === '' || task.id.startsWith('seed-') || task.id.startsWith('todo_');
}

/** The list after re-reading the whole cache: every record applied, tasks the cache no longer shows dropped. */
export function rereadTodoCache(list: readonly TodayTask[], records: readonly ServiceTodo[], context: DayContext): TodayTask[] {
  let next = [...list];
  for (const record of records) next = applyTodoRecord(next, record, context);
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
  let next = list.filter(
    (task) => !deleted.has(task.key) && !deleted.has(task.id) && !(task.templateTodoId !== null && deleted.has(task.templateTodoId)),
  );
  const records = [event.todo, ...(Array.isArray(event.todos) ? event.todos : [])].filter(isValidRecord);
  for (const record of records) next = applyTodoRecord(next, record, context);
  return next;
}

/** The keys of cached records visible on the day that the service's answer no longer holds. */
export function missingFromAnswer(cached: readonly ServiceTodo[], answer: readonly ServiceTodo[], dayStart: number): string[] {
  const answered = new Set(answer.map(todoKey));
  return cached.filter((record) => isTodoVisibleOnDay(record, dayStart) && !answered.has(todoKey(record))).map(todoKey);
}
