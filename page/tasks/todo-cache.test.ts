import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AUTH_SESSION_KEY } from '../foundation/storage-keys';
import type { ServiceTodo } from './task-record';
import {
  TODO_CACHE_EVENT,
  getTodoCacheStorageKey,
  mergeCachedRepeatOccurrences,
  patchCachedTodoOccurrence,
  readCachedTodos,
  reconcileCachedRepeatOccurrencesForToday,
  reconcileCachedTodos,
  removeCachedTodo,
  removeCachedTodoOccurrence,
  removeLegacyTodoCache,
  todoKey,
  upsertCachedTodo,
  type TodoCacheEvent,
} from './todo-cache';

const USER = 'user 1';
const KEY = 'quorvel-tandel.todo-cache.v2.user%201';
const todo = (id: string, fields: Partial<ServiceTodo> = {}): ServiceTodo => ({ id, name: id, start_at: 1000, due_at: 5000, ...fields });
const occurrence = (template: string, at: number, fields: Partial<ServiceTodo> = {}) =>
  todo(`${template}-o`, { is_repeat_occurrence: true, template_todo_id: template, occurrence_at: at, ...fields });

let events: TodoCacheEvent[] = [];
const record = (event: Event) => events.push((event as CustomEvent<TodoCacheEvent>).detail);

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 't', user: { id: USER } }));
  events = [];
  window.addEventListener(TODO_CACHE_EVENT, record);
});
afterEach(() => window.removeEventListener(TODO_CACHE_EVENT, record));

const stored = () => JSON.parse(localStorage.getItem(KEY) ?? 'null') as ServiceTodo[];

describe('to-do cache', () => {
  it('keys per encoded user and keeps nothing without one', () => {
    expect(getTodoCacheStorageKey(USER)).toBe(KEY);
    localStorage.removeItem(AUTH_SESSION_KEY);
    upsertCachedTodo(todo('a'), 'task-board');
    expect(readCachedTodos()).toEqual([]);
    expect(localStorage.length).toBe(0);
  });

  it('identifies occurrences by template id and occurrence time', () => {
    expect(todoKey(occurrence('t', 77))).toBe('t:77');
    expect(todoKey({ id: 'x', is_repeat_occurrence: true, occurrence_at: 5, templateTodoId: 'camel' })).toBe('camel:5');
    expect(todoKey(todo('plain', { occurrence_at: 5 }))).toBe('plain');
  });

  it('a due before the start is repaired and written back on read; invalid records are dropped', () => {
    localStorage.setItem(KEY, JSON.stringify([
      { id: 'a', name: 'A', start_at: 1000, due_at: 500, reminder: { method: 'none', remind_at: 9 } },
      { id: 'b' },
      { id: 'c', name: 'C', start_at: 1000, due_at: 2000, subtasks: [{ id: 's2', name: 'x', sort_order: 2 }, { id: 's1', name: 'y', sort_order: 1 }, { id: 's3', name: 'z', deleted_at: 1 }, { name: 'no id' }] },
    ]));
    const todos = readCachedTodos();
    expect(todos.map((item) => item.id)).toEqual(['a', 'c']);
    expect(todos[0]).toMatchObject({ start_at: 1000, due_at: 4600, reminder: { method: 'app', remind_at: 500 }, participants: [], deleted_at: null, is_repeat_occurrence: false, next_repeat_occurrence: null });
    expect(todos[1]!.subtasks!.map((subtask) => subtask.id)).toEqual(['s1', 's2']);
    expect(stored()[0]!.due_at).toBe(4600);
  });

  it('upserts by todo key and announces the record inside this window', () => {
    upsertCachedTodo(todo('a'), 'task-board');
    upsertCachedTodo(todo('a', { name: 'renamed' }), 'task-board');
    upsertCachedTodo({ id: 'broken' }, 'task-board');
    expect(stored().map((item) => item.name)).toEqual(['renamed']);
    expect(events.map((event) => [event.type, event.todo?.name, event.source])).toEqual([
      ['upsert', 'a', 'task-board'],
      ['upsert', 'renamed', 'task-board'],
    ]);
  });

  it('removing a task removes its occurrences', () => {
    localStorage.setItem(KEY, JSON.stringify([todo('t'), occurrence('t', 100), occurrence('t', 200), todo('other')]));
    removeCachedTodo('t', 'today-memo');
    expect(stored().map(todoKey)).toEqual(['other']);
    expect(events.at(-1)).toMatchObject({ type: 'remove', todoId: 't', source: 'today-memo' });
  });

  it('reconciles with a full list, keeping occurrences of listed templates', () => {
    localStorage.setItem(KEY, JSON.stringify([todo('t'), todo('gone'), occurrence('t', 100), occurrence('gone', 100)]));
    reconcileCachedTodos([todo('t'), todo('new'), todo('deleted', { deleted_at: 9 }), occurrence('t', 300)], 'remote-sync');
    expect(stored().map(todoKey)).toEqual(['t', 'new', 't:100']);
    expect(events.at(-1)).toMatchObject({ type: 'batch', source: 'remote-sync', deletedIds: ['gone', 'gone:100'] });
  });

  it('replaces the occurrences of a day window and merges others', () => {
    localStorage.setItem(KEY, JSON.stringify([todo('t'), occurrence('t', 100), occurrence('t', 150), occurrence('t', 500)]));
    reconcileCachedRepeatOccurrencesForToday([occurrence('t', 150, { name: 'fresh' }), todo('plain')], 'today-memo', { startAt: 100, endAt: 200 });
    expect(stored().map((item) => `${todoKey(item)}=${item.name}`)).toEqual(['t=t', 't:150=fresh', 't:500=t-o']);
    expect(events.at(-1)).toMatchObject({ type: 'batch', deletedIds: [] });
    expect(events.at(-1)!.todos.map(todoKey)).toEqual(['t:150']);
    mergeCachedRepeatOccurrences([occurrence('t', 900)]);
    expect(stored().map(todoKey)).toEqual(['t', 't:150', 't:500', 't:900']);
    expect(events.at(-1)?.source).toBe('remote-sync');
  });

  it('patches and removes one occurrence without an event', () => {
    localStorage.setItem(KEY, JSON.stringify([occurrence('t', 100), occurrence('t', 200)]));
    patchCachedTodoOccurrence('t', 100, { occurrence_completed_at: 7 });
    removeCachedTodoOccurrence('t', 200);
    expect(stored()).toHaveLength(1);
    expect(stored()[0]!.occurrence_completed_at).toBe(7);
    expect(events).toEqual([]);
  });

  it('sends the change through the shell before this window hears it', async () => {
    const emit = vi.fn(() => Promise.resolve());
    window.__QUORVEL__ = { label: 'main', emit, invoke: vi.fn(), listen: vi.fn() } as never;
    try {
      upsertCachedTodo(todo('a'), 'task-board');
      expect(emit).toHaveBeenCalledWith(TODO_CACHE_EVENT, expect.objectContaining({ type: 'upsert', source: 'task-board' }));
      expect(events).toHaveLength(1);
    } finally {
      delete window.__QUORVEL__;
    }
  });

  it('a re-read follows every change of the stored text, however it was made', () => {
    upsertCachedTodo(todo('a'), 'task-board');
    expect(readCachedTodos().map((item) => item.name)).toEqual(['a']);
    // Another window's write, a damaged text, the key removed, then the same text again.
    const cases: Array<[string | null, string[]]> = [
      [JSON.stringify([todo('a', { name: 'elsewhere' }), todo('b')]), ['elsewhere', 'b']],
      ['{not json', []],
      [null, []],
      [JSON.stringify([todo('a', { name: 'back' })]), ['back']],
      [JSON.stringify([todo('a', { name: 'back' })]), ['back']],
    ];
    for (const [text, names] of cases) {
      if (text === null) localStorage.removeItem(KEY);
      else localStorage.setItem(KEY, text);
      expect(readCachedTodos().map((item) => item.name)).toEqual(names);
    }
  });

  it('an unchanged text is not parsed again, and a caller changing its list changes no other read', () => {
    localStorage.setItem(KEY, JSON.stringify([todo('a'), todo('b')]));
    const first = readCachedTodos();
    const parse = vi.spyOn(JSON, 'parse');
    try {
      const second = readCachedTodos();
      expect(parse.mock.calls.filter(([text]) => text === localStorage.getItem(KEY))).toEqual([]);
      expect(second).toEqual(first);
      second.pop();
      expect(readCachedTodos()).toHaveLength(2);
    } finally {
      parse.mockRestore();
    }
  });

  it('a write the storage refuses leaves the stored records to the next read', () => {
    localStorage.setItem(KEY, JSON.stringify([todo('a')]));
    expect(readCachedTodos()).toHaveLength(1);
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    try {
      upsertCachedTodo(todo('b'), 'task-board');
    } finally {
      setItem.mockRestore();
    }
    expect(readCachedTodos().map((item) => item.id)).toEqual(['a']);
  });

  it('removes the legacy key', () => {
    localStorage.setItem('quorvel-tandel.todo-cache', '[]');
    removeLegacyTodoCache();
    expect(localStorage.getItem('quorvel-tandel.todo-cache')).toBeNull();
  });
});
