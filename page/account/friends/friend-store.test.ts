import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAuthStore } from '../../foundation/auth-store';
import { pageEventBus } from '../../foundation/event-bus';
import { FRIENDS_SNAPSHOT_KEY } from '../../foundation/storage-keys';
import { setToken } from '../../foundation/storage';
import { useFriendStore } from './friend-store';

type Route = (url: URL, method: string) => unknown;
let routes: Record<string, Route>;
let requests: string[];

const friend = (id: string, extra: Record<string, unknown> = {}) => ({
  user_id: id,
  nickname: `用户${id}`,
  phone: `1380000${id.padStart(4, '0')}`,
  avatar: '',
  remark: null,
  group_id: 'g1',
  group_name: '我的好友',
  collaboration_todo_count: 2,
  completed_collaboration_todo_count: 1,
  ...extra,
});

const request = (id: string, status = 'pending') => ({
  id,
  requester: { id: 'u-req', nickname: '陈一鸣', phone: '13900000001', avatar: '' },
  recipient: { id: 'me', nickname: '我', phone: '13900000002', avatar: '' },
  status,
  message: '你好',
  remark: null,
  group_id: null,
});

function envelope(data: unknown, code = 0, msg = 'ok'): Response {
  return new Response(JSON.stringify({ code, msg, data }));
}

beforeEach(() => {
  setActivePinia(createPinia());
  localStorage.clear();
  requests = [];
  vi.spyOn(console, 'info').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  routes = {
    'GET /friend-groups': () => ({ items: [{ id: 'g1', name: '我的好友', is_default: true }] }),
    'GET /friends': (url) =>
      url.searchParams.get('page') === '1'
        ? { items: [friend('1'), friend('2')], has_next: true }
        : { items: [friend('3')], has_next: false },
    'GET /friend-requests': (url) =>
      url.searchParams.get('direction') === 'incoming'
        ? { items: [request('r1'), request('r2', 'accepted')], has_next: false }
        : { items: [], has_next: false },
  };
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: string, init: RequestInit) => {
      const url = new URL(input);
      const method = init.method ?? 'GET';
      const path = url.pathname.replace(/^.*\/api\/v1/, '');
      requests.push(`${method} ${path}${url.search}`);
      const route = routes[`${method} ${path}`];
      if (!route) return envelope(null, 404, 'NOT_FOUND');
      const data = route(url, method);
      return data instanceof Response ? data : envelope(data);
    }),
  );
  setToken('token-1');
  const auth = useAuthStore();
  auth.setToken('token-1');
  auth.setUser({ id: 'me' });
});

afterEach(() => {
  // The store listens on the page's one event bus; a store left from an earlier test must not answer.
  useFriendStore().$dispose();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('friend store', () => {
  it('loads every page of friends and both request directions, and counts pending incoming requests', async () => {
    const store = useFriendStore();
    await store.loadAll();
    expect(store.friends.map((item) => item.user_id)).toEqual(['1', '2', '3']);
    expect(store.friendCount).toBe(3);
    expect(store.pendingRequestCount).toBe(1);
    expect(store.error).toBeNull();
    expect(store.getUserDisplayName('u-req')).toBe('陈一鸣');
    expect(store.friendGroupNameById).toEqual({ g1: '我的好友' });
    expect(requests.filter((line) => line.startsWith('GET /friends?'))).toEqual([
      'GET /friends?page=1&page_size=100',
      'GET /friends?page=2&page_size=100',
    ]);
  });

  it('keeps its last good lists and reports the failure when one page fails', async () => {
    const store = useFriendStore();
    await store.loadAll();
    routes['GET /friends'] = (url) =>
      url.searchParams.get('page') === '1'
        ? { items: [friend('9')], has_next: true }
        : new Response(JSON.stringify({ code: 5001, msg: 'INTERNAL', data: null }));
    await store.loadAll();
    expect(store.friends.map((item) => item.user_id)).toEqual(['1', '2', '3']);
    expect(store.error).toBe('服务异常，请稍后重试');
    expect(store.loading).toBe(false);
  });

  it('does nothing while signed out', async () => {
    useAuthStore().clearAuth();
    await useFriendStore().loadAll();
    expect(requests).toEqual([]);
  });

  it('encodes path values and announces what it did', async () => {
    const seen: string[] = [];
    const stops = [
      pageEventBus.on('friend:request-rejected', ({ requestId }) => seen.push(`rejected ${requestId}`)),
      pageEventBus.on('taskBoard:participant-nudged', (payload) => seen.push(`nudged ${payload.participantUserId}`)),
    ];
    routes['POST /friend-requests/a%2Fb/reject'] = () => ({ ...request('a/b', 'rejected') });
    routes['POST /todos/t%3F1/participants/u%231/reminders'] = () => ({});
    const store = useFriendStore();
    await store.rejectFriendRequest('a/b');
    await store.remindParticipant('t?1', 'u#1');
    stops.forEach((stop) => stop());
    expect(seen).toEqual(['rejected a/b', 'nudged u#1']);
    expect(store.incomingRequests[0]).toMatchObject({ id: 'a/b', status: 'rejected' });
  });

  it('takes pushed friend requests into the right list without loading anything', async () => {
    const store = useFriendStore();
    const outgoing = { ...request('r9'), requester: request('x').recipient, recipient: request('x').requester };
    const push = (type: string, data: unknown) =>
      pageEventBus.emit('notification:event', { type, event_id: `${type}-${requests.length}`, created_at: 1, data });
    const cases: Array<[string, unknown, string[], number]> = [
      // event type, its data, then the incoming ids with their states and the pending count
      ['friend.request.received', { request: request('r1') }, ['r1 pending'], 1],
      ['friend.request.received', { request: request('r2') }, ['r2 pending', 'r1 pending'], 2],
      ['friend.request.canceled', { request: request('r1', 'canceled') }, ['r2 pending', 'r1 canceled'], 1],
      // not the user's: another recipient, no request, an unknown type
      ['friend.request.received', { request: { ...request('r3'), recipient: { id: 'someone' } } }, ['r2 pending', 'r1 canceled'], 1],
      ['friend.request.received', { todo_id: 't1' }, ['r2 pending', 'r1 canceled'], 1],
      ['friend.request.deleted', { request: request('r4') }, ['r2 pending', 'r1 canceled'], 1],
    ];
    for (const [type, data, incoming, pending] of cases) {
      push(type, data);
      expect(store.incomingRequests.map((item) => `${item.id} ${item.status}`), type).toEqual(incoming);
      expect(store.pendingRequestCount).toBe(pending);
    }
    expect(requests).toEqual([]);
    expect(store.getUserDisplayName('u-req')).toBe('陈一鸣');

    push('friend.request.rejected', { request: { ...outgoing, status: 'rejected' } });
    expect(store.outgoingRequests.map((item) => `${item.id} ${item.status}`)).toEqual(['r9 rejected']);
    expect(requests).toEqual([]);
  });

  it('loads the friends again when a request of the user is accepted, and ignores pushes once signed out', async () => {
    const store = useFriendStore();
    const outgoing = { ...request('r9', 'accepted'), requester: request('x').recipient, recipient: request('x').requester };
    pageEventBus.emit('notification:event', { type: 'friend.request.accepted', event_id: 'e1', created_at: 1, data: { request: outgoing } });
    await vi.waitFor(() => expect(store.friends).toHaveLength(3));
    expect(requests.filter((line) => line.startsWith('GET /friends?'))).toHaveLength(2);

    useAuthStore().setToken(null);
    pageEventBus.emit('notification:event', { type: 'friend.request.received', event_id: 'e2', created_at: 1, data: { request: request('r5') } });
    expect(store.incomingRequests.some((item) => item.id === 'r5')).toBe(false);
  });

  it('keeps its snapshot for its own account only', async () => {
    const store = useFriendStore();
    await store.loadAll();
    const stored = JSON.parse(localStorage.getItem(FRIENDS_SNAPSHOT_KEY) ?? '{}');
    expect(stored.ownerUserId).toBe('me');

    setActivePinia(createPinia());
    useAuthStore().setUser({ id: 'someone-else' });
    expect(useFriendStore().friends).toEqual([]);

    setActivePinia(createPinia());
    useAuthStore().setUser({ id: 'me' });
    expect(useFriendStore().friends.map((item) => item.user_id)).toEqual(['1', '2', '3']);
  });
});
