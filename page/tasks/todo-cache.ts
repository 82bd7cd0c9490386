// The per-user to-do cache in local storage, shared by every window, and its change event.
import { emitToAllWindows } from '../foundation/native-bridge';
import { readJson, removeKey } from '../foundation/storage';
import { AUTH_SESSION_KEY, LEGACY_TODO_CACHE_KEY, todoCacheKey } from '../foundation/storage-keys';
import { completeSchedule, validSeconds } from './schedule-rule';
import { liveSubtasks, type ServiceTodo } from './task-record';

export const TODO_CACHE_EVENT = 'todo:cache-updated';

export type TodoCacheSource = 'task-board' | 'today-memo' | 'remote-sync' | 'storage';

export interface TodoCacheEvent {
  type: 'upsert' | 'batch' | 'remove' | 'clear';
  todo?: ServiceTodo;
  todoId?: string;
  todos: ServiceTodo[];
  deletedIds: string[];
  source: TodoCacheSource | string;
}

export function getTodoCacheStorageKey(userId: string | null | undefined): string | null {
  return todoCacheKey(userId);
}

/** The signed-in user as the persisted session names it; every window reads the same record. */
export function currentSessionUserId(): string | null {
  const session = readJson<{ user?: { id?: unknown } | null } | null>(AUTH_SESSION_KEY, null);
  const id = session?.user?.id;
  return typeof id === 'string' && id.trim() !== '' ? id : null;
}

type LooseTodo = Partial<ServiceTodo> & { templateTodoId?: unknown };

export function todoTemplateId(todo: LooseTodo): string {
  const template = todo.template_todo_id ?? todo.templateTodoId;
  return typeof template === 'string' && template !== '' ? template : String(todo.id ?? '');
}

/** The cache identity: template id and occurrence time for an occurrence, else the id. */
export function todoKey(todo: LooseTodo): string {
  if (todo.is_repeat_occurrence === true && todo.occurrence_at !== null && todo.occurrence_at !== undefined) {
    return `${todoTemplateId(todo)}:${todo.occurrence_at}`;
  }
  return String(todo.id ?? '');
}

export function isOccurrence(todo: LooseTodo): boolean {
  return todo.is_repeat_occurrence === true && todo.occurrence_at !== null && todo.occurrence_at !== undefined;
}

function hasText(value: unknown): boolean {
  return typeof value === 'string' ? value !== '' : typeof value === 'number';
}

/** The cached form of a record, or null when it has no id or name. */
export function normalizeCachedTodo(value: unknown): ServiceTodo | null {
  if (value === null || typeof value !== 'object') return null;
  const raw = value as ServiceTodo;
  if (!hasText(raw.id) || !hasText(raw.name)) return null;
  const schedule = completeSchedule(raw.start_at, raw.due_at, raw.created_at);
  const storedDue = validSeconds(raw.due_at);
  const reminder =
    raw.reminder && raw.reminder.method !== 'none' && validSeconds(raw.reminder.remind_at) !== null
      ? raw.reminder
      : storedDue !== null
        ? { method: 'app', remind_at: storedDue }
        : null;
  return {
    ...raw,
    subtasks: liveSubtasks(raw.subtasks).filter((subtask) => hasText(subtask.id) && hasText(subtask.name)),
    start_at: schedule.startAt,
    due_at: schedule.dueAt,
    reminder,
    participants: Array.isArray(raw.participants) ? raw.participants : [],
    is_repeat_occurrence: raw.is_repeat_occurrence === true,
    deleted_at: raw.deleted_at ?? null,
    next_repeat_occurrence: raw.next_repeat_occurrence ? normalizeCachedTodo(raw.next_repeat_occurrence) : null,
  };
}

/** Whether the stored form needs the repair that normalising gives it. */
function needsRepair(raw: unknown): boolean {
  if (raw === null || typeof raw !== 'object') return false;
  const todo = raw as ServiceTodo;
  const start = validSeconds(todo.start_at);
  const due = validSeconds(todo.due_at);
  return todo.reminder?.method === 'none' || start === null || due === null || due <= start;
}

function normalizeAll(records: readonly unknown[]): ServiceTodo[] {
  return records.map(normalizeCachedTodo).filter((todo): todo is ServiceTodo => todo !== null);
}

/**
 * The last cache text this window read or wrote, with its records. A cache of thousands takes
 * tens of milliseconds to parse and normalise, and every window re-reads it on every change: a
 * read whose text is unchanged answers the records of the last one. The records are shared
 * between readers and must be treated as read-only; the list itself is a copy.
 */
let parsedCache: { key: string; text: string; todos: readonly ServiceTodo[] } | null = null;

function storedText(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

/**
 * Writes the records; normalised ones are remembered under the text written, so the next read
 * here costs nothing. A failed write forgets them.
 */
function storeTodos(key: string, todos: readonly ServiceTodo[], normalised: boolean): void {
  parsedCache = null;
  try {
    const text = JSON.stringify(todos);
    window.localStorage.setItem(key, text);
    if (normalised) parsedCache = { key, text, todos: [...todos] };
  } catch {
    // Persistence is best effort: the next read takes whatever the storage holds.
  }
}

function parseTodos(text: string | null): unknown[] {
  if (text === null || text === '') return [];
  try {
    const stored: unknown = JSON.parse(text);
    return Array.isArray(stored) ? stored : [];
  } catch {
    return [];
  }
}

export function readCachedTodos(): ServiceTodo[] {
  const key = getTodoCacheStorageKey(currentSessionUserId());
  if (key === null) return [];
  const text = storedText(key);
  if (parsedCache !== null && parsedCache.key === key && parsedCache.text === text) return [...parsedCache.todos];
  const stored = parseTodos(text);
  const todos = normalizeAll(stored);
  if (stored.some(needsRepair)) storeTodos(key, todos, true);
  else parsedCache = text === null ? null : { key, text, todos };
  return [...todos];
}

/** Writes records as given; the next read normalises them. */
export function writeCachedTodos(todos: readonly ServiceTodo[]): void {
  const key = getTodoCacheStorageKey(currentSessionUserId());
  if (key !== null) storeTodos(key, todos, false);
}

/** Writes records that are already in their cached form (read from the cache or normalised). */
function writeNormalisedTodos(todos: readonly ServiceTodo[]): void {
  const key = getTodoCacheStorageKey(currentSessionUserId());
  if (key !== null) storeTodos(key, todos, true);
}

/** Announces a change to every window through the shell, then inside this window. */
export function announceTodoCacheChange(event: TodoCacheEvent): void {
  emitToAllWindows(TODO_CACHE_EVENT, event).catch(() => {
    // Other windows also see the storage change; this window is told below either way.
  });
  window.dispatchEvent(new CustomEvent<TodoCacheEvent>(TODO_CACHE_EVENT, { detail: event }));
}

function upsertInto(list: ServiceTodo[], todos: readonly ServiceTodo[]): ServiceTodo[] {
  const next = [...list];
  for (const todo of todos) {
    const key = todoKey(todo);
    const index = next.findIndex((cached) => todoKey(cached) === key);
    if (index >= 0) next[index] = todo;
    else next.push(todo);
  }
  return next;
}

export function upsertCachedTodo(todo: unknown, source: TodoCacheSource): void {
  const normalized = normalizeCachedTodo(todo);
  if (normalized === null) return;
  writeNormalisedTodos(upsertInto(readCachedTodos(), [normalized]));
  announceTodoCacheChange({ type: 'upsert', todo: normalized, todos: [], deletedIds: [], source });
}

export function upsertCachedTodos(todos: readonly unknown[], source: TodoCacheSource): void {
  const normalized = normalizeAll(todos);
  writeNormalisedTodos(upsertInto(readCachedTodos(), normalized));
  announceTodoCacheChange({ type: 'batch', todos: normalized, deletedIds: [], source });
}

function withoutTasks(list: readonly ServiceTodo[], ids: readonly string[]): ServiceTodo[] {
  return list.filter((todo) => !ids.includes(String(todo.id)) && !ids.includes(todoTemplateId(todo)));
}

/** Removes a task and every cached occurrence of it. */
export function removeCachedTodo(id: string, source: TodoCacheSource): void {
  writeNormalisedTodos(withoutTasks(readCachedTodos(), [id]));
  announceTodoCacheChange({ type: 'remove', todoId: id, todos: [], deletedIds: [], source });
}

export function removeCachedTodos(ids: readonly string[], source: TodoCacheSource): void {
  writeNormalisedTodos(withoutTasks(readCachedTodos(), ids));
  announceTodoCacheChange({ type: 'batch', todos: [], deletedIds: [...ids], source });
}

/** Replaces the cache with a full list from the service, keeping occurrences of listed tasks. */
export function reconcileCachedTodos(todos: readonly unknown[], source: TodoCacheSource): ServiceTodo[] {
  const cached = readCachedTodos();
  const fresh = normalizeAll(todos).filter((todo) => todo.deleted_at === null && !isOccurrence(todo));
  const freshIds = new Set(fresh.map((todo) => String(todo.id)));
  const next = [...fresh, ...cached.filter((todo) => isOccurrence(todo) && freshIds.has(todoTemplateId(todo)))];
  const nextKeys = new Set(next.map(todoKey));
  const deletedIds = cached.map(todoKey).filter((key) => !nextKeys.has(key));
  writeNormalisedTodos(next);
  announceTodoCacheChange({ type: 'batch', todos: next, deletedIds, source });
  return next;
}

/** Replaces the cached occurrences of a time window by the given ones. */
export function reconcileCachedRepeatOccurrencesForToday(
  todos: readonly unknown[],
  source: TodoCacheSource,
  range: { startAt: number; endAt: number },
): ServiceTodo[] {
  const occurrences = normalizeAll(todos).filter(isOccurrence);
  const given = new Set(occurrences.map(todoKey));
  const kept = readCachedTodos().filter((todo) => {
    if (!isOccurrence(todo)) return true;
    const at = Number(todo.occurrence_at);
    return !(at >= range.startAt && at < range.endAt) || given.has(todoKey(todo));
  });
  const next = upsertInto(kept, occurrences);
  writeNormalisedTodos(next);
  announceTodoCacheChange({ type: 'batch', todos: occurrences, deletedIds: [], source });
  return next;
}

export function mergeCachedRepeatOccurrences(todos: readonly unknown[], source: TodoCacheSource = 'remote-sync'): ServiceTodo[] {
  const occurrences = normalizeAll(todos).filter(isOccurrence);
  const next = upsertInto(readCachedTodos(), occurrences);
  writeNormalisedTodos(next);
  announceTodoCacheChange({ type: 'batch', todos: occurrences, deletedIds: [], source });
  return next;
}

function matchesOccurrence(todo: ServiceTodo, templateId: string, occurrenceAt: number): boolean {
  return isOccurrence(todo) && todoTemplateId(todo) === templateId && Number(todo.occurrence_at) === occurrenceAt;
}

export function patchCachedTodoOccurrence(templateId: string, occurrenceAt: number, patch: Partial<ServiceTodo>): void {
  writeNormalisedTodos(
    readCachedTodos().map((todo) =>
      matchesOccurrence(todo, templateId, occurrenceAt) ? (normalizeCachedTodo({ ...todo, ...patch }) ?? todo) : todo,
    ),
  );
}

export function removeCachedTodoOccurrence(templateId: string, occurrenceAt: number): void {
  writeNormalisedTodos(readCachedTodos().filter((todo) => !matchesOccurrence(todo, templateId, occurrenceAt)));
}

export function removeLegacyTodoCache(): void {
  removeKey(LEGACY_TODO_CACHE_KEY);
}
