// Requests other windows and pages send to the chat (create tasks from memos, execute a task),
// read leniently from a window event or a storage change, and handed on once per id.
import { DOTODO_REQUEST_KEY, MEMO_CREATE_TASKS_REQUEST_KEY } from '../foundation/storage-keys';
import { DOTODO_REQUEST_EVENT } from '../tasks/dotodo-request';
import { MEMO_CREATE_TASKS_EVENT } from './memo-record';

export interface RequestedMemo {
  id: string;
  title: string;
  content: string;
}

export interface MemoTasksRequest {
  id: string;
  memos: RequestedMemo[];
}

export type ExecuteEntry = 'today_task' | 'task_detail' | 'task_card';

export interface ExecuteRequest {
  id: string;
  entry: ExecuteEntry;
  task: Record<string, unknown> & { title: string };
}

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json => value !== null && typeof value === 'object' && !Array.isArray(value);
const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
const randomText = (length: number) => Math.random().toString(36).slice(2, 2 + length).padEnd(length, '0');

/** A memo request with its usable memos, or null when none is left. */
export function readMemoTasksRequest(value: unknown): MemoTasksRequest | null {
  if (!isObject(value) || !Array.isArray(value.memos)) return null;
  const memos = value.memos
    .filter(isObject)
    .map((memo) => ({ id: text(memo.id), title: text(memo.title), content: text(memo.content) }))
    .filter((memo) => memo.id !== '' && (memo.title !== '' || memo.content !== ''));
  const id = text(value.id);
  return memos.length > 0 && id !== '' ? { id, memos } : null;
}

function entryOf(value: unknown, id: string): ExecuteEntry {
  if (value === 'today_task' || value === 'task_detail' || value === 'task_card') return value;
  if (id.startsWith('dotodo_today_')) return 'today_task';
  if (id.startsWith('dotodo_reminder_')) return 'task_detail';
  return 'task_card';
}

/** An execute request with its task's title (required) and the fields given, or null. */
export function readExecuteRequest(value: unknown, nowMs = Date.now()): ExecuteRequest | null {
  if (!isObject(value)) return null;
  const source = isObject(value.task) ? value.task : value;
  const title = text(source.title) || text(source.todoTitle) || text(source.todo_title) || text(source.name);
  if (!title) return null;
  const id = text(value.id) || text(value.todoId) || text(value.todo_id) || `dotodo_${nowMs}_${randomText(6)}`;
  const task: ExecuteRequest['task'] = { title };
  const copy = (name: string, ...aliases: string[]) => {
    for (const key of [name, ...aliases]) {
      if (source[key] !== undefined && source[key] !== null && source[key] !== '') {
        task[name] = source[key];
        return;
      }
    }
  };
  copy('notes', 'content');
  copy('advice');
  copy('label');
  copy('time');
  copy('startAt', 'start_at');
  copy('dueAt', 'due_at');
  copy('priority');
  copy('status');
  copy('group');
  copy('source');
  if (Array.isArray(source.subtasks)) {
    task.subtasks = source.subtasks
      .filter(isObject)
      .map((sub) => ({ name: text(sub.title) || text(sub.name), completed: sub.completed === true }))
      .filter((sub) => sub.name !== '');
  }
  return { id, entry: entryOf(value.entry, id), task };
}

export interface RequestHandlers {
  memoTasks: (request: MemoTasksRequest) => void;
  execute: (request: ExecuteRequest) => void;
}

/**
 * Listens for both requests by window event and by storage change (another window wrote the
 * key). A stored request is never replayed at start, and each id is handed on at most once while
 * the page lives. Answers the function that stops listening.
 */
export function listenForChatRequests(handlers: RequestHandlers, target: Window = window): () => void {
  const seen = new Set<string>();
  const once = <T extends { id: string }>(request: T | null, handle: (request: T) => void) => {
    if (!request || seen.has(request.id)) return;
    seen.add(request.id);
    handle(request);
  };
  const parse = (raw: string | null): unknown => {
    if (raw === null) return null;
    try {
      return JSON.parse(raw) as unknown;
    } catch {
      return null;
    }
  };
  const onMemo = (event: Event) => once(readMemoTasksRequest((event as CustomEvent).detail), handlers.memoTasks);
  const onExecute = (event: Event) => once(readExecuteRequest((event as CustomEvent).detail), handlers.execute);
  const onStorage = (event: StorageEvent) => {
    if (event.key === MEMO_CREATE_TASKS_REQUEST_KEY) once(readMemoTasksRequest(parse(event.newValue)), handlers.memoTasks);
    else if (event.key === DOTODO_REQUEST_KEY) once(readExecuteRequest(parse(event.newValue)), handlers.execute);
  };
  target.addEventListener(MEMO_CREATE_TASKS_EVENT, onMemo);
  target.addEventListener(DOTODO_REQUEST_EVENT, onExecute);
  target.addEventListener('storage', onStorage);
  return () => {
    target.removeEventListener(MEMO_CREATE_TASKS_EVENT, onMemo);
    target.removeEventListener(DOTODO_REQUEST_EVENT, onExecute);
    target.removeEventListener('storage', onStorage);
  };
}
