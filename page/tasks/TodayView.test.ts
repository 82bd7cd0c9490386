import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMemoryHistory, createRouter } from 'vue-router';

vi.mock('./todo-api', () => ({ listTodayTodos: vi.fn() }));
vi.mock('../assistant/memo-api', () => ({ listMemos: vi.fn() }));
vi.mock('../assistant/today-next-step', () => ({ generateTodayNextStep: vi.fn(() => new Promise(() => {})) }));
vi.mock('../foundation/analytics/analytics-events', () => ({
  reportPageView: vi.fn(),
  reportPageLoadFailed: vi.fn(),
  reportTaskCompleted: vi.fn(),
  reportTaskFieldModified: vi.fn(),
  reportMemoCreated: vi.fn(),
}));

import { listMemos } from '../assistant/memo-api';
import { reportPageView } from '../foundation/analytics/analytics-events';
import { AUTH_SESSION_KEY, AUTH_TOKEN_KEY, TODAY_VIEW_SNAPSHOT_KEY } from '../foundation/storage-keys';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';
import { listTodayTodos } from './todo-api';
import TodayView from './TodayView.vue';
import { dayStartMs, todayDate } from './today-calendar';
import { sampleDay } from './today-snapshot';
import { TODO_CACHE_EVENT } from './todo-cache';
import { FIRST_ROWS } from './timeline-reveal';

const TODAY = todayDate();
const at = (hour: number) => dayStartMs(TODAY) / 1000 + hour * 3600;

function signIn(userId: string): void {
  localStorage.setItem(AUTH_TOKEN_KEY, `token-${userId}`);
  localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ token: `token-${userId}`, user: { id: userId } }));
}

// The view reads the route's query; a one-route router stands in for the main window's.
const options = <T extends object>(extra: T) => ({
  ...extra,
  global: { plugins: [createRouter({ history: createMemoryHistory(), routes: [{ path: '/', component: { render: () => null } }] })] },
});

const names = (wrapper: ReturnType<typeof mount>) => wrapper.findAll('.task-title').map((node) => node.text());

beforeEach(() => {
  localStorage.clear();
  vi.clearAllMocks();
  vi.mocked(listTodayTodos).mockReturnValue(new Promise(() => {}));
  vi.mocked(listMemos).mockReturnValue(new Promise(() => {}));
});
afterEach(() => {
  delete window.__QUORVEL__;
  document.body.innerHTML = '';
});

describe('the today view', () => {
  it('shows a new device the sample day, marked as an example', async () => {
    const wrapper = mount(TodayView, options({ props: { embedded: true } }));
    await flushPromises();
    expect(wrapper.find('.sample-badge').text()).toBe('示例');
    expect(names(wrapper).length).toBeGreaterThan(0);
    wrapper.unmount();
  });

  it("never shows another account's snapshot, and shows the user's own at once", async () => {
    const { tasks } = sampleDay(TODAY);
    const mine = { ...tasks[4]!, id: 'todo_1', key: 'todo_1', name: '上一位用户的任务' };
    localStorage.setItem(TODAY_VIEW_SNAPSHOT_KEY, JSON.stringify({ seedDate: TODAY, userId: 'previous', tasks: [mine], memos: [] }));
    signIn('previous');
    const own = mount(TodayView, options({ props: { embedded: true } }));
    expect(names(own)).toEqual(['上一位用户的任务']);
    own.unmount();

    signIn('next');
    const other = mount(TodayView, options({ props: { embedded: true } }));
    await flushPromises();
    expect(names(other)).toEqual([]);
    expect(other.find('.sample-badge').exists()).toBe(false);
    other.unmount();
  });

  it('shows the tasks of the cache at once while the day loads, as text', async () => {
    signIn('u1');
    localStorage.setItem(
      'quorvel-tandel.todo-cache.v2.u1',
      JSON.stringify([{ id: 'a', name: '<b>不是标签</b>', user_id: 'u1', start_at: at(9), due_at: at(10) }]),
    );
    const wrapper = mount(TodayView, options({ props: { embedded: true } }));
    await flushPromises();
    expect(names(wrapper)).toEqual(['<b>不是标签</b>']);
    expect(wrapper.find('.task-title b').exists()).toBe(false);
    expect(wrapper.text()).toContain('正在同步今日任务');
    expect(listTodayTodos).toHaveBeenCalledWith(String(dayStartMs(TODAY) / 1000));
    wrapper.unmount();
  });

  it("draws a long day's rows in view from the snapshot first; the other rows and the cache follow the first paint", async () => {
    signIn('u1');
    const template = sampleDay(TODAY).tasks[4]!;
    const names40 = Array.from({ length: 40 }, (_, index) => `任务${index}`);
    const tasks = names40.map((name, index) => ({ ...template, id: `t${index}`, key: `t${index}`, name, startAt: at(9), dueAt: at(10), subtasks: [] }));
    localStorage.setItem(TODAY_VIEW_SNAPSHOT_KEY, JSON.stringify({ seedDate: TODAY, userId: 'u1', tasks, memos: [] }));
    const records = names40.map((name, index) => ({ id: `t${index}`, name, user_id: 'u1', start_at: at(9), due_at: at(10) }));
    localStorage.setItem('quorvel-tandel.todo-cache.v2.u1', JSON.stringify([...records, { id: 'late', name: '缓存里的新任务', user_id: 'u1', start_at: at(15), due_at: at(16) }]));
    const wrapper = mount(TodayView, options({ props: { embedded: true } }));
    expect(names(wrapper)).toEqual(names40.slice(0, FIRST_ROWS));
    expect(listTodayTodos).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(names(wrapper)).toEqual([...names40, '缓存里的新任务']), { timeout: 5000 });
    expect(listTodayTodos).toHaveBeenCalledTimes(1);
    wrapper.unmount();
  });

  it('writes the snapshot once after a burst of changes, and at once when it goes away', async () => {
    vi.useFakeTimers();
    try {
      signIn('u1');
      const wrapper = mount(TodayView, options({ props: { embedded: true } }));
      await flushPromises();
      const snapshotNames = () =>
        (JSON.parse(localStorage.getItem(TODAY_VIEW_SNAPSHOT_KEY) ?? 'null') as { tasks: Array<{ name: string }> } | null)?.tasks.map((task) => task.name);
      vi.advanceTimersByTime(1000);
      localStorage.removeItem(TODAY_VIEW_SNAPSHOT_KEY);
      for (const name of ['一', '二', '三']) {
        const todo = { id: name, name, user_id: 'u1', start_at: at(9), due_at: at(10) };
        window.dispatchEvent(new CustomEvent(TODO_CACHE_EVENT, { detail: { type: 'upsert', todo, todos: [], deletedIds: [], source: 'storage' } }));
      }
      await flushPromises();
      expect(names(wrapper)).toEqual(['一', '二', '三']);
      expect(snapshotNames()).toBeUndefined();
      const setItem = vi.spyOn(Storage.prototype, 'setItem');
      vi.advanceTimersByTime(300);
      expect(setItem.mock.calls.filter(([key]) => key === TODAY_VIEW_SNAPSHOT_KEY)).toHaveLength(1);
      setItem.mockRestore();
      expect(snapshotNames()).toEqual(['一', '二', '三']);

      const todo = { id: '四', name: '四', user_id: 'u1', start_at: at(9), due_at: at(10) };
      window.dispatchEvent(new CustomEvent(TODO_CACHE_EVENT, { detail: { type: 'upsert', todo, todos: [], deletedIds: [], source: 'storage' } }));
      wrapper.unmount();
      expect(snapshotNames()).toEqual(['一', '二', '三', '四']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('in the today window: follows the native view switch, reports page views and marks the document', async () => {
    const bridge = installFakeNativeBridge('today-floating', (command) =>
      command === 'get_today_window_state' ? { edge: 'right', docked: false, pinned: false } : null,
    );
    const wrapper = mount(TodayView, options({ attachTo: document.body }));
    await flushPromises();
    expect(document.documentElement.classList.contains('today-floating-root')).toBe(true);
    expect(document.body.classList.contains('today-floating-body')).toBe(true);
    expect(document.title).toBe('Quorvel 今日任务');
    expect(reportPageView).toHaveBeenCalledWith(expect.anything(), expect.objectContaining({ name: 'TodayTaskPage', from: 'mounted', properties: { floating: true } }));
    bridge.deliver('quorvel:today-set-view', 'memo');
    await flushPromises();
    expect(wrapper.attributes('data-mode')).toBe('memo');
    expect(document.title).toBe('Quorvel 备忘录');
    expect(reportPageView).toHaveBeenLastCalledWith(expect.anything(), expect.objectContaining({ name: 'MemoPage', from: 'view_switch' }));
    expect(wrapper.find('[title="置顶"]').exists()).toBe(true);
    wrapper.unmount();
    expect(document.documentElement.classList.contains('today-floating-root')).toBe(false);
    expect(bridge.handlers.size).toBe(0);
  });
});
