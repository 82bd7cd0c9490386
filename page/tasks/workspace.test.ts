import { createPinia, setActivePinia } from 'pinia';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toRaw } from 'vue';
import { AUTH_SESSION_KEY, AUTH_TOKEN_KEY } from '../foundation/storage-keys';
import { nativeReminderTodos } from './native-reminder-list';
import type { ServiceTodo } from './task-record';
import { TODO_CACHE_EVENT, readCachedTodos, upsertCachedTodo, type TodoCacheEvent } from './todo-cache';
import type { ServicePage, ServiceTodoGroup } from './todo-api';
import { WorkspaceController, type BoardLoadApi } from './workspace-controller';
import { flushWorkspaceSnapshot, useWorkspaceStore } from './workspace-store';

const USER = 'u1';
const SNAPSHOT_KEY = 'quorvel-tandel.workspace.remote-v3.u1';
const T = '0f8fad5b-d9cb-469f-a165-70867728950e';
const A = '1f8fad5b-d9cb-469f-a165-70867728950e';
const B = '2f8fad5b-d9cb-469f-a165-70867728950e';
const todo = (id: string, fields: Partial<ServiceTodo> = {}): ServiceTodo => ({
  id,
  user_id: USER,
  name: id.slice(0, 1),
  start_at: 1_900_000_000,
  due_at: 1_900_003_600,
  ...fields,
});
const page = <T>(items: T[]): ServicePage<T> => ({ items, has_next: false });

function fakeApi(own: ServiceTodo[], groups: ServiceTodoGroup[] = []): BoardLoadApi & { calls: string[] } {
  const calls: string[] = [];
  return {
    calls,
    listTodos: vi.fn(async (query) => (calls.push(`own ${query.page}`), page(query.page === 1 ? own : []))),
    listParticipatingTodos: vi.fn(async () => page<ServiceTodo>([])),
    listTodoGroups: vi.fn(async () => page(groups)),
  };
}

let invoke: ReturnType<typeof vi.fn>;

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 't', user: { id: USER } }));
  localStorage.setItem(AUTH_TOKEN_KEY, 't');
  setActivePinia(createPinia());
  invoke = vi.fn(async () => null);
  window.__QUORVEL__ = { label: 'main', invoke, emit: vi.fn(async () => undefined), listen: vi.fn() } as never;
});

const sentLists = () => invoke.mock.calls.filter(([command]) => command === 'sync_task_reminders').map(([, args]) => (args as { todos: ServiceTodo[] }).todos);
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('full load', () => {
  it('shows a repeating task once, as its next occurrence, and drops completed occurrences', async () => {
    const store = useWorkspaceStore();
    const template = todo(T, {
      repeat_rule_id: 'r1',
      repeat_rule: { repeat_type: 'daily', repeat_rule: { interval: 1 } },
      next_repeat_occurrence: todo(T, { is_repeat_occurrence: true, template_todo_id: T, occurrence_at: 1_900_086_400, occurrence_reminder_at: 1_900_086_000, start_at: 1_900_086_400, due_at: 1_900_090_000 }),
    });
    const doneOccurrence = todo(A, { is_repeat_occurrence: true, template_todo_id: A, occurrence_at: 5, occurrence_completed_at: 6 });
    const controller = new WorkspaceController(store, { api: fakeApi([template, doneOccurrence, todo(B)], [{ id: 'g', name: '客户跟进', deleted_at: null }, { id: 'x', name: '旧', deleted_at: 3 }]) });
    await controller.syncTaskBoardRemoteInBackground();
    expect(store.tasks.map((task) => [task.id, task.isRepeatOccurrence, task.startAt])).toEqual([
      [T, true, 1_900_086_400],
      [B, false, 1_900_000_000],
    ]);
    expect(store.taskGroups).toEqual([{ id: 'g', name: '客户跟进', isDefault: false }]);
    expect(store.taskBoardRemoteLoading).toBe(false);
    expect(readCachedTodos().map((item) => item.id)).toEqual([T, B, T]);
    await flush();
    const sent = sentLists().at(-1)!;
    expect(sent.map((item) => [item.id, item.reminder?.remind_at])).toEqual([
      [B, 1_900_003_600],
      [`${T}:1900086400`, 1_900_086_000],
    ]);
  });

  it('a load overtaken by a newer one changes nothing', async () => {
    const store = useWorkspaceStore();
    let releaseFirst: () => void = () => undefined;
    const slow = fakeApi([todo(A)]);
    slow.listTodos = vi.fn(() => new Promise<ServicePage<ServiceTodo>>((resolve) => (releaseFirst = () => resolve(page([todo(A)])))));
    const api: BoardLoadApi = { ...slow, listTodos: vi.fn() };
    const controller = new WorkspaceController(store, { api });
    (api.listTodos as ReturnType<typeof vi.fn>).mockImplementationOnce(slow.listTodos).mockImplementation(async (query: { page: number }) => page(query.page === 1 ? [todo(B)] : []));
    const first = controller.syncTaskBoardRemoteInBackground();
    await controller.syncTaskBoardRemoteInBackground();
    releaseFirst();
    await first;
    expect(store.tasks.map((task) => task.id)).toEqual([B]);
    expect(readCachedTodos().map((item) => item.id)).toEqual([B]);
  });

  it.each([
    [
      'a sign-out',
      (controller: WorkspaceController) => {
        localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: null, user: null }));
        controller.clearForLogout();
      },
    ],
    [
      'a sign-in of another user',
      (controller: WorkspaceController) => {
        localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 't2', user: { id: 'u2' } }));
        controller.resetForUser('u2');
      },
    ],
  ])('a load overtaken by %s leaves the store, the cache and the reminder list alone', async (_name, switchSession) => {
    const store = useWorkspaceStore();
    let release: () => void = () => undefined;
    const api = fakeApi([]);
    api.listTodos = vi.fn(() => new Promise<ServicePage<ServiceTodo>>((resolve) => (release = () => resolve(page([todo(A)])))));
    const controller = new WorkspaceController(store, { api });
    const load = controller.syncTaskBoardRemoteInBackground();
    switchSession(controller);
    release();
    await load;
    await flush();
    expect(store.tasks).toEqual([]);
    expect(store.taskBoardRemoteLoading).toBe(false);
    expect(readCachedTodos()).toEqual([]);
    expect(sentLists()).toEqual([]);
  });

  it('the failure of an overtaken load is not reported over the newer load', async () => {
    const store = useWorkspaceStore();
    let fail: () => void = () => undefined;
    const api = fakeApi([todo(B)]);
    const answers = api.listParticipatingTodos;
    api.listParticipatingTodos = vi
      .fn()
      .mockImplementationOnce(() => new Promise((_resolve, reject) => (fail = () => reject(new Error('网络异常')))))
      .mockImplementation(answers);
    const controller = new WorkspaceController(store, { api });
    const first = controller.refreshTaskBoardRepeatOccurrences();
    await controller.syncTaskBoardRemoteInBackground();
    fail();
    await first;
    expect(store.taskBoardRemoteError).toBe('');
    expect(store.tasks.map((task) => task.id)).toEqual([B]);
  });

  it('a failure is reported on the store; without a token nothing is asked', async () => {
    const store = useWorkspaceStore();
    const api = fakeApi([]);
    api.listParticipatingTodos = vi.fn(async () => Promise.reject(new Error('网络异常')));
    const controller = new WorkspaceController(store, { api });
    await controller.refreshTaskBoardRepeatOccurrences();
    expect(store.taskBoardRemoteError).toBe('网络异常');
    expect(store.taskBoardRemoteLoading).toBe(false);
    localStorage.removeItem(AUTH_TOKEN_KEY);
    await controller.syncTaskBoardRemoteInBackground();
    expect(api.listTodos).toHaveBeenCalledTimes(1);
  });
});

describe('cache sync', () => {
  it('an event from the board is not re-applied; others refresh the store', () => {
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { api: fakeApi([]) });
    controller.startTodoCacheSync();
    upsertCachedTodo(todo(A), 'task-board');
    expect(store.tasks).toEqual([]);
    upsertCachedTodo(todo(B), 'today-memo');
    expect(store.tasks.map((task) => task.id)).toEqual([A, B]);
    controller.stopTodoCacheSync();
    window.dispatchEvent(new CustomEvent<Partial<TodoCacheEvent>>(TODO_CACHE_EVENT, { detail: { source: 'storage' } }));
    localStorage.setItem('quorvel-tandel.todo-cache.v2.u1', '[]');
    window.dispatchEvent(new StorageEvent('storage'));
    expect(store.tasks).toHaveLength(2);
  });

  it('rebuilds the board for a change of the cache only, once however often the change is heard', () => {
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { api: fakeApi([]) });
    upsertCachedTodo(todo(A), 'task-board');
    controller.startTodoCacheSync();
    const cacheKey = 'quorvel-tandel.todo-cache.v2.u1';
    const heard = (init: StorageEventInit) => window.dispatchEvent(new StorageEvent('storage', init));
    const cases: Array<[string, () => void, boolean]> = [
      ['another key', () => heard({ key: 'quorvel-tandrel.todayMemo.vue.v1', newValue: '{}' }), false],
      ['the cache key, unchanged', () => heard({ key: cacheKey }), false],
      ['the cache changed elsewhere', () => {
        localStorage.setItem(cacheKey, JSON.stringify([todo(A), todo(B)]));
        heard({ key: cacheKey });
      }, true],
      ['the same change through the shell', () => window.dispatchEvent(new CustomEvent(TODO_CACHE_EVENT, { detail: { source: 'storage' } })), false],
      ['the storage cleared', () => {
        localStorage.clear();
        heard({ key: null });
      }, true],
    ];
    for (const [name, hear, rebuilds] of cases) {
      const before = store.tasks;
      hear();
      expect({ name, rebuilt: store.tasks !== before }).toEqual({ name, rebuilt: rebuilds });
    }
    expect(store.tasks).toEqual([]);
    controller.stopTodoCacheSync();
  });

  it('keeps local tasks and drafts whose task is still there, with the view flags of known tasks', () => {
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { api: fakeApi([]) });
    controller.applyTodoCacheSnapshot([todo(A), todo(B)]);
    store.tasks[0]!.selected = true;
    store.tasks.push({ ...store.tasks[1]!, id: 'pending_abc', reminderType: 'weird' as never });
    store.pendingTasks = [
      { ...store.tasks[0]!, id: 'pending_1', remoteTaskId: A },
      { ...store.tasks[0]!, id: 'pending_2', remoteTaskId: B },
      { ...store.tasks[0]!, id: 'pending_3', remoteTaskId: null },
    ];
    controller.applyTodoCacheSnapshot([todo(A)]);
    expect(store.tasks.map((task) => [task.id, task.selected, task.reminderType])).toEqual([
      [A, true, 'due'],
      ['pending_abc', false, 'due'],
    ]);
    expect(store.pendingTasks.map((draft) => draft.id)).toEqual(['pending_1', 'pending_3']);
  });
  it('keeps the board objects of unchanged records, so a change of one task re-renders one task', () => {
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { api: fakeApi([]) });
    controller.applyTodoCacheSnapshot([todo(A), todo(B, { subtasks: [{ id: 'S1', name: '子任务', sort_order: 0 }] as never })]);
    store.tasks[1]!.selected = true;
    const [first, second] = [toRaw(store.tasks[0]!), toRaw(store.tasks[1]!)];
    controller.applyTodoCacheSnapshot([todo(A, { name: '改名' }), todo(B, { subtasks: [{ id: 'S1', name: '子任务', sort_order: 0 }] as never })]);
    expect(toRaw(store.tasks[0]!)).not.toBe(first);
    expect(store.tasks[0]!.title).toBe('改名');
    expect(toRaw(store.tasks[1]!)).toBe(second);
    expect(store.tasks[1]!.selected).toBe(true);
  });
});

describe('store persistence', () => {
  it('saves per user without the run-time flags, and switches users without overwriting', async () => {
    localStorage.setItem('quorvel-tandel.workspace.remote-v3.u2', JSON.stringify({ promptText: '第二个', loading: true }));
    const store = useWorkspaceStore();
    store.promptText = '草稿';
    store.loading = true;
    await flush();
    const saved = JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!) as Record<string, unknown>;
    expect(saved.promptText).toBe('草稿');
    expect(saved).not.toHaveProperty('loading');
    expect(saved).not.toHaveProperty('taskBoardRemoteError');

    const controller = new WorkspaceController(store, { api: fakeApi([]) });
    controller.resetForUser('u2');
    expect(store.promptText).toBe('第二个');
    expect(store.loading).toBe(false);
    await flush();
    expect(JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!).promptText).toBe('草稿');

    controller.clearForLogout();
    store.promptText = '无人';
    await flush();
    expect(JSON.parse(localStorage.getItem('quorvel-tandel.workspace.remote-v3.u2')!).promptText).toBe('第二个');
  });

  it('saves the changes of one turn once, at the end of the turn, with all of them', async () => {
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { api: fakeApi([]) });
    controller.applyTodoCacheSnapshot([todo(A)]);
    await flush();
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const saves = () => setItem.mock.calls.filter(([key]) => key === SNAPSHOT_KEY).length;
    store.promptText = '草稿';
    store.tasks[0]!.title = '改名';
    store.tasks.push({ ...store.tasks[0]!, id: 'pending_new', title: '新任务' });
    store.loading = true;
    store.taskBoardRemoteError = '出错';
    expect(saves()).toBe(0);
    await flush();
    expect(saves()).toBe(1);
    const saved = JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!) as Record<string, unknown>;
    expect(saved.promptText).toBe('草稿');
    expect((saved.tasks as Array<{ id: string; title: string }>).map((task) => [task.id, task.title])).toEqual([
      [A, '改名'],
      ['pending_new', '新任务'],
    ]);
    expect(saved).not.toHaveProperty('loading');
    expect(saved).not.toHaveProperty('taskBoardRemoteError');

    // A task added in the last turn is listened to like the others.
    store.tasks[1]!.title = '再改';
    await flush();
    expect(saves()).toBe(2);
    expect(JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!).tasks[1].title).toBe('再改');
    setItem.mockRestore();
  });

  it('saves a waiting change at once when asked, or when the window goes away', () => {
    const store = useWorkspaceStore();
    store.promptText = '立即';
    flushWorkspaceSnapshot();
    expect(JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!).promptText).toBe('立即');
    store.promptText = '关闭前';
    window.dispatchEvent(new Event('pagehide'));
    expect(JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!).promptText).toBe('关闭前');
  });

  it('a sign-out between a change and its save keeps the change under its own user only', async () => {
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { api: fakeApi([]) });
    store.promptText = '草稿';
    localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: null, user: null }));
    controller.clearForLogout();
    store.promptText = '无人';
    await flush();
    expect(JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!).promptText).toBe('草稿');
    const workspaceKeys = Object.keys(localStorage).filter((key) => key.startsWith('quorvel-tandel.workspace'));
    expect(workspaceKeys).toEqual([SNAPSHOT_KEY]);
  });

  it('a sign-in of another user between a change and its save keeps each state under its own user', async () => {
    localStorage.setItem('quorvel-tandel.workspace.remote-v3.u2', JSON.stringify({ promptText: '第二个' }));
    const store = useWorkspaceStore();
    const controller = new WorkspaceController(store, { api: fakeApi([]) });
    store.promptText = '草稿';
    localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: 't2', user: { id: 'u2' } }));
    controller.resetForUser('u2');
    await flush();
    expect(JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!).promptText).toBe('草稿');
    expect(JSON.parse(localStorage.getItem('quorvel-tandel.workspace.remote-v3.u2')!).promptText).toBe('第二个');
    store.promptText = '第二个的草稿';
    await flush();
    expect(JSON.parse(localStorage.getItem('quorvel-tandel.workspace.remote-v3.u2')!).promptText).toBe('第二个的草稿');
    expect(JSON.parse(localStorage.getItem(SNAPSHOT_KEY)!).promptText).toBe('草稿');
    controller.stopTodoCacheSync();
  });

  it('a new store starts from the saved snapshot; legacy keys are removed', () => {
    localStorage.setItem(SNAPSHOT_KEY, JSON.stringify({ promptText: '上次', recording: true }));
    localStorage.setItem('quorvel-tandel.workspace.remote-v2', '{}');
    localStorage.setItem('quorvel-tandel.todo-cache', '[]');
    const store = useWorkspaceStore();
    expect([store.promptText, store.recording]).toEqual(['上次', false]);
    new WorkspaceController(store).clearLegacyLocalData();
    expect(localStorage.getItem('quorvel-tandel.workspace.remote-v2')).toBeNull();
    expect(localStorage.getItem('quorvel-tandel.todo-cache')).toBeNull();
  });
});

describe('native reminder list', () => {
  it('never holds templates, completed or canceled records; occurrences carry their own key and reminder time', () => {
    const records = [
      todo('open'),
      todo('tpl', { repeat_rule_id: 'r' }),
      todo('tpl2', { repeat_rule: { repeat_type: 'weekly', repeat_rule: {} } }),
      todo('done', { completed: true }),
      todo('doneAt', { completed_at: 5 }),
      todo('deleted', { deleted_at: 5 }),
      todo('canceled', { manual_status: 'canceled' }),
      todo('shown-canceled', { display_status: 'canceled' }),
      todo('occ', { is_repeat_occurrence: true, template_todo_id: 'tpl', occurrence_at: 100, occurrence_reminder_at: 90, repeat_rule_id: 'r', reminder: { method: 'app', remind_at: 1 } }),
      todo('occ2', { is_repeat_occurrence: true, template_todo_id: 'tpl', occurrence_at: 200, occurrence_manual_status: 'canceled' }),
      todo('occ3', { is_repeat_occurrence: true, template_todo_id: 'tpl', occurrence_at: 300 }),
      todo('shared', { user_id: 'boss', participants: [{ user: { id: USER }, completed: true }] }),
      todo('shared-open', { user_id: 'boss', completed: true, participants: [{ user_id: USER, completed: false }] }),
    ];
    const sent = nativeReminderTodos(records, USER);
    expect(sent.map((item) => [item.id, item.reminder?.remind_at ?? null])).toEqual([
      ['open', null],
      ['tpl:100', 90],
      ['tpl:300', null],
      ['shared-open', null],
    ]);
  });

  it('sends only what the scheduler reads of each record', () => {
    const full = todo('open', {
      description: '很长的描述',
      priority: 'high',
      participants: [{ user_id: 'x', completed: false }],
      reminder: { method: 'app', remind_at: 1_900_000_000 },
      subtasks: [{ id: 's', name: '子任务', sort_order: 1, completed: true, completed_at: 5, deleted_at: null }],
    });
    // Unset fields stay out: the native side reads an absent field as unset.
    expect(nativeReminderTodos([full], USER)).toStrictEqual([{
      id: 'open',
      name: 'o',
      priority: 'high',
      start_at: 1_900_000_000,
      due_at: 1_900_003_600,
      reminder: { method: 'app', remind_at: 1_900_000_000 },
      subtasks: [{ completed: true, completed_at: 5 }],
    }]);
  });

  it.each(['today-floating', 'task-reminder'])('is never sent from the %s window', async (label) => {
    window.__QUORVEL__ = { label, invoke, emit: vi.fn(async () => undefined), listen: vi.fn() } as never;
    upsertCachedTodo(todo(A), 'today-memo');
    const controller = new WorkspaceController(useWorkspaceStore());
    controller.syncCachedTodosToNative();
    controller.clearNativeReminders();
    await flush();
    expect(sentLists()).toEqual([]);
  });

  it('is sent in order, one call after another, and empty on sign-out', async () => {
    const order: string[] = [];
    invoke.mockImplementation(async (_command: string, args: { todos: unknown[] }) => {
      order.push(`start ${args.todos.length}`);
      await flush();
      order.push(`end ${args.todos.length}`);
    });
    const controller = new WorkspaceController(useWorkspaceStore());
    upsertCachedTodo(todo(A), 'task-board');
    controller.syncCachedTodosToNative();
    controller.clearNativeReminders();
    await flush();
    await flush();
    await flush();
    expect(order).toEqual(['start 1', 'end 1', 'start 0', 'end 0']);
  });
});
