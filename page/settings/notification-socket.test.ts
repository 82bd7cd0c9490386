import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NotificationRecord } from './notification-record';
import { NotificationSocket, notificationSocketUrl, reconnectDelay, type NotificationSocketOptions, type SocketConnection } from './notification-socket';
import { useNotificationStore, type NotificationStore } from './notification-store';

class FakeSocket implements SocketConnection {
  onopen: ((event: Event) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  closed = false;
  constructor(readonly url: string) {}
  open() {
    this.onopen?.(new Event('open'));
  }
  drop() {
    this.onclose?.(new CloseEvent('close'));
  }
  send(message: unknown) {
    this.onmessage?.(new MessageEvent('message', { data: typeof message === 'string' ? message : JSON.stringify(message) }));
  }
  close() {
    this.closed = true;
  }
}

const record = (id: string, kind = 'todo_participant_added', readAt: number | null = null): NotificationRecord => ({
  id,
  kind,
  title: '你被加入了任务',
  content: '小王将你加入任务「周报」',
  payload: { todo_id: 't1' },
  created_at: 1700000000,
  read_at: readAt,
});
const envelope = (type: string, eventId = 'e1') => ({ type, event_id: eventId, created_at: 1700000000, data: { todo_id: 't1' } });

let store: NotificationStore;
let sockets: FakeSocket[];
let serviceList: NotificationRecord[];
let listCalls: number;
let opened: number;
let loads: string[];

function createSocket(overrides: Partial<NotificationSocketOptions> = {}) {
  return new NotificationSocket({
    store,
    loadTaskBoard: (reason) => loads.push(reason),
    listNotifications: async () => {
      listCalls += 1;
      return serviceList.map((item) => ({ ...item }));
    },
    openReminderWindow: () => (opened += 1),
    connect: (url) => {
      const socket = new FakeSocket(url);
      sockets.push(socket);
      return socket;
    },
    socketUrl: (token) => `ws://service/ws?token=${token}`,
    ...overrides,
  });
}

// A socket whose list requests wait until the test releases them; the socket address is the token.
function createSocketWithHeldLists() {
  const held = { release: (_list: NotificationRecord[]) => {} };
  const socket = createSocket({
    listNotifications: () => new Promise((resolve) => (held.release = resolve)),
    socketUrl: (token) => token,
  });
  return { socket, held };
}

const settle = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};

beforeEach(() => {
  setActivePinia(createPinia());
  store = useNotificationStore();
  sockets = [];
  serviceList = [];
  listCalls = 0;
  opened = 0;
  loads = [];
  vi.spyOn(console, 'info').mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('socket address and delays', () => {
  it.each([
    ['https://api.example.com/api/v1', 'wss://api.example.com/api/v1/ws?token=a+b%2F'],
    ['http://127.0.0.1:3000/api/v1/', 'ws://127.0.0.1:3000/api/v1/ws?token=a+b%2F'],
  ])('%s', (base, url) => {
    expect(notificationSocketUrl(base, 'a b/')).toBe(url);
  });

  it('doubles from one second and stops at thirty', () => {
    expect([0, 1, 2, 3, 4, 5, 6, 10].map(reconnectDelay)).toEqual([1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000]);
  });
});

describe('notification socket', () => {
  it('loads the list, merges it with the read times given here, then connects', async () => {
    store.setNotifications([record('a', 'todo_updated', 1700000300)]);
    serviceList = [record('b'), record('a', 'todo_updated')];
    const socket = createSocket();
    socket.start('tok');
    expect(store.socketState).toBe('connecting');
    await settle();
    expect(store.notifications.map((item) => [item.id, item.read_at])).toEqual([
      ['b', null],
      ['a', 1700000300],
    ]);
    expect(sockets.map((item) => item.url)).toEqual(['ws://service/ws?token=tok']);
    sockets[0]!.open();
    expect(store.socketState).toBe('connected');
    expect(store.isConnected).toBe(true);
    socket.stop();
  });

  it('reconnects after 1, 2, 4, 8, 16, 30, 30 seconds and starts over after a successful open', async () => {
    vi.useFakeTimers();
    const socket = createSocket();
    socket.start('tok');
    await settle();
    const waits: number[] = [];
    const dropAndMeasure = async () => {
      sockets.at(-1)!.drop();
      expect(store.socketState).toBe('disconnected');
      const before = sockets.length;
      let waited = 0;
      while (sockets.length === before) {
        vi.advanceTimersByTime(1000);
        waited += 1000;
      }
      waits.push(waited / 1000);
    };
    for (let i = 0; i < 7; i += 1) await dropAndMeasure();
    expect(waits).toEqual([1, 2, 4, 8, 16, 30, 30]);
    expect(store.reconnectAttempt).toBe(7);

    sockets.at(-1)!.open();
    expect(store.reconnectAttempt).toBe(0);
    await dropAndMeasure();
    expect(waits.at(-1)).toBe(1);
    socket.stop();
  });

  it('keeps one reconnect timer however often the socket reports trouble, and stop cancels it', async () => {
    vi.useFakeTimers();
    const socket = createSocket();
    socket.start('tok');
    await settle();
    const first = sockets[0]!;
    first.onerror?.(new Event('error'));
    first.drop();
    first.drop();
    expect(vi.getTimerCount()).toBe(1);
    socket.stop();
    expect(vi.getTimerCount()).toBe(0);
    expect(first.closed).toBe(false);
    expect(store.reconnectAttempt).toBe(0);
    expect(store.socketState).toBe('disconnected');
  });

  it('adds pushed records and opens the reminder window for collaboration kinds only', async () => {
    const socket = createSocket();
    socket.start('tok');
    await settle();
    sockets[0]!.send(record('n1'));
    sockets[0]!.send({ data: [record('n2', 'system_notice')] });
    expect(store.notifications.map((item) => item.id)).toEqual(['n2', 'n1']);
    expect(opened).toBe(1);
    sockets[0]!.send('not json');
    expect(store.notifications).toHaveLength(2);
    socket.stop();
  });

  it('a "todo.updated" envelope refreshes the notifications and the board and opens the reminder window', async () => {
    const socket = createSocket();
    socket.start('tok');
    await settle();
    expect(listCalls).toBe(1);
    serviceList = [record('n9', 'todo_updated')];
    sockets[0]!.send(envelope('todo.updated'));
    await settle();
    expect(listCalls).toBe(2);
    expect(store.notifications.map((item) => item.id)).toEqual(['n9']);
    expect(opened).toBe(1);
    expect(loads).toEqual(['notification:todo.updated']);

    sockets[0]!.send([envelope('session.ready', 'e2'), envelope('todo.participant.added', 'e3'), envelope('todo.participant.added', 'e3')]);
    await settle();
    expect(listCalls).toBe(3);
    expect(loads).toEqual(['notification:todo.updated', 'notification:todo.participant.added']);
    socket.stop();
  });

  it('passes envelopes of other types on without refreshing anything', async () => {
    const passed: string[] = [];
    const socket = createSocket({ passOnEvent: (event) => passed.push(`${event.type}:${event.event_id}`) });
    socket.start('tok');
    await settle();
    sockets[0]!.send([envelope('friend.request.received', 'e5'), envelope('todo.updated', 'e6'), envelope('friend.request.received', 'e5')]);
    await settle();
    expect(passed).toEqual(['friend.request.received:e5']);
    expect(listCalls).toBe(2);
    expect(loads).toEqual(['notification:todo.updated']);
    socket.stop();
  });

  it('does not open the reminder window when every collaboration notice is already read', async () => {
    const socket = createSocket();
    socket.start('tok');
    await settle();
    sockets[0]!.send(record('n1', 'todo_participant_added', 1700000100));
    serviceList = [record('n1', 'todo_participant_added', 1700000100), record('n2', 'system_notice')];
    sockets[0]!.send(envelope('todo.updated'));
    await settle();
    expect(opened).toBe(0);
    expect(loads).toEqual(['notification:todo.updated']);
    socket.stop();
  });

  it('a failed refresh is logged and the board still loads', async () => {
    const socket = createSocket();
    socket.start('tok');
    await settle();
    serviceList = null as unknown as NotificationRecord[];
    sockets[0]!.send(envelope('todo.participant.removed'));
    await settle();
    expect(console.info).toHaveBeenCalledWith(
      '[quorvel:notification] refresh-failed',
      expect.objectContaining({ type: 'todo.participant.removed' }),
    );
    expect(loads).toEqual(['notification:todo.participant.removed']);
    socket.stop();
  });

  it('ignores the messages, closes and list answers of an old generation', async () => {
    vi.useFakeTimers();
    const { socket, held } = createSocketWithHeldLists();
    socket.start('first');
    const firstList = held.release;
    socket.start('second');
    firstList([record('stale')]);
    await settle();
    expect(store.notifications).toEqual([]);
    held.release([]);
    await settle();
    expect(sockets.map((item) => item.url)).toEqual(['second']);

    const old = sockets[0]!;
    socket.start('third');
    held.release([]);
    await settle();
    expect(old.closed).toBe(true);
    old.send(record('late'));
    old.send(envelope('todo.updated'));
    old.drop();
    await settle();
    expect(store.notifications).toEqual([]);
    expect(opened).toBe(0);
    expect(loads).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
    expect(store.socketState).toBe('connecting');
    socket.stop();
  });

  it.each([
    ['while the list is loading', false],
    ['while the socket is still connecting', true],
  ])('a stop %s leaves no socket, timer or state behind', async (_moment, listLoaded) => {
    vi.useFakeTimers();
    const { socket, held } = createSocketWithHeldLists();
    socket.start('tok');
    if (listLoaded) {
      held.release([]);
      await settle();
    }
    socket.stop();
    held.release([record('late')]);
    await settle();
    for (const late of sockets) {
      expect(late.closed).toBe(true);
      late.open();
      late.send(record('pushed'));
      late.drop();
    }
    await settle();
    expect(sockets).toHaveLength(listLoaded ? 1 : 0);
    expect(store.socketState).toBe('disconnected');
    expect(store.reconnectAttempt).toBe(0);
    expect(store.notifications).toEqual([]);
    expect(opened).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('an older list answer arriving after a newer one does not replace it', async () => {
    const pending: Array<(list: NotificationRecord[]) => void> = [];
    const socket = new NotificationSocket({
      store,
      loadTaskBoard: (reason) => loads.push(reason),
      listNotifications: () => new Promise((resolve) => pending.push(resolve)),
      openReminderWindow: () => (opened += 1),
      connect: (url) => {
        const fake = new FakeSocket(url);
        sockets.push(fake);
        return fake;
      },
      socketUrl: (token) => token,
    });
    socket.start('tok');
    pending.shift()!([]);
    await settle();
    sockets[0]!.send(envelope('todo.participant.added', 'e1'));
    sockets[0]!.send(envelope('todo.participant.added', 'e2'));
    const [older, newer] = pending.splice(0);
    newer!([record('n2'), record('n1')]);
    await settle();
    older!([record('n1')]);
    await settle();
    expect(store.notifications.map((item) => item.id)).toEqual(['n2', 'n1']);
    expect(loads).toEqual(['notification:todo.participant.added', 'notification:todo.participant.added']);
    socket.stop();
  });
});
