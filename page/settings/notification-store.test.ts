import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NotificationRecord } from './notification-record';
import { useNotificationStore } from './notification-store';

const record = (id: string, readAt: number | null = null, extra: Partial<NotificationRecord> = {}): NotificationRecord => ({
  id,
  kind: 'todo_updated',
  title: '任务已更新',
  content: '小王更新了任务「周报」',
  payload: {},
  created_at: 1700000000,
  read_at: readAt,
  ...extra,
});

let requests: Array<{ url: string; method: string }> = [];
let answer: () => Response;

beforeEach(() => {
  setActivePinia(createPinia());
  localStorage.clear();
  requests = [];
  answer = () => new Response(JSON.stringify({ code: 0, msg: 'ok', data: null }));
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      requests.push({ url, method: init.method ?? 'GET' });
      return answer();
    }),
  );
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(1700000500 * 1000);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('notification store', () => {
  it('adds new records in front and merges a known one, keeping its read time when the copy has none', () => {
    const store = useNotificationStore();
    store.setNotifications([record('a', 1700000100)]);
    store.addNotification(record('b'));
    store.addNotification(record('a', null, { title: '新标题' }));
    expect(store.notifications.map((item) => [item.id, item.title, item.read_at])).toEqual([
      ['b', '任务已更新', null],
      ['a', '新标题', 1700000100],
    ]);
    expect(store.unreadCount).toBe(1);
  });

  it('a locally read notice keeps its read time when the next list arrives without one; missing records go', async () => {
    const store = useNotificationStore();
    store.setNotifications([record('a'), record('gone')]);
    await store.markRead('a');
    expect(store.notifications[0]!.read_at).toBe(1700000500);
    store.applyFreshList([record('new'), record('a')]);
    expect(store.notifications.map((item) => [item.id, item.read_at])).toEqual([
      ['new', null],
      ['a', 1700000500],
    ]);
  });

  it('marks read at the service with a token and takes the answer’s read time', async () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    answer = () => new Response(JSON.stringify({ code: 0, msg: 'ok', data: record('a', 1700000400, { title: '服务端' }) }));
    const store = useNotificationStore();
    store.setNotifications([record('a')]);
    await store.markRead('a');
    expect(requests).toEqual([{ url: 'http://127.0.0.1:3000/api/v1/notifications/a/read', method: 'POST' }]);
    expect(store.notifications[0]).toMatchObject({ title: '服务端', read_at: 1700000400 });
  });

  it.each([
    ['without a token', null, 'a'],
    ['for a page-made record', 'tok', 'ws:1'],
  ])('reads locally only %s', async (_name, token, id) => {
    if (token) localStorage.setItem('quorvel-tandel.auth.token', token);
    const store = useNotificationStore();
    store.setNotifications([record(id)]);
    await store.markRead(id);
    expect(requests).toEqual([]);
    expect(store.notifications[0]!.read_at).toBe(1700000500);
  });

  it('a failed service call keeps the local read time, and an earlier read time is never replaced', async () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    answer = () => new Response(JSON.stringify({ code: 5001, msg: 'INTERNAL', data: null }), { status: 500 });
    const store = useNotificationStore();
    store.setNotifications([record('a'), record('b', 1700000001)]);
    await store.markRead('a');
    await store.markRead('b');
    expect(store.notifications.map((item) => item.read_at)).toEqual([1700000500, 1700000001]);
  });

  it('an answer arriving after sign-out does not bring the record back', async () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    answer = () => new Response(JSON.stringify({ code: 0, msg: 'ok', data: record('a', 1700000400) }));
    const store = useNotificationStore();
    store.setNotifications([record('a')]);
    const reading = store.markRead('a');
    store.clearForLogout();
    await reading;
    expect(store.notifications).toEqual([]);
    expect(store.socketState).toBe('disconnected');
  });
});
