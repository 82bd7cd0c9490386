import type { SessionMark } from './session-state';
import { createPinia, setActivePinia } from 'pinia';
import piniaPluginPersistedstate from 'pinia-plugin-persistedstate';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createApp, nextTick } from 'vue';
import { AuthService } from './auth-service';
import { useAuthStore } from './auth-store';
import { PageEventBus } from './event-bus';
import { startMainWindow, type NotificationCollaborator, type WorkspaceCollaborator } from './main-window-startup';
import { createAppRouter } from './router';
import { toast } from './toast';

interface Service {
  me: () => { status: number; body: unknown };
  events: Array<Record<string, any>>;
}

function stubService(service: Service) {
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      if (url.endsWith('/events')) {
        service.events.push(JSON.parse(init.body as string));
        return new Response('');
      }
      if (url.endsWith('/me')) {
        const answer = service.me();
        return new Response(JSON.stringify(answer.body), { status: answer.status });
      }
      return new Response(JSON.stringify({ code: 0, msg: 'ok', data: null }));
    }),
  );
}

function fakeWorkspace(): WorkspaceCollaborator & { calls: string[] } {
  const calls: string[] = [];
  return {
    calls,
    clearLegacyLocalData: () => calls.push('clearLegacyLocalData'),
    resetForUser: (userId) => calls.push(`resetForUser:${userId}`),
    clearForLogout: () => calls.push('clearForLogout'),
    loadTaskBoard: (reason) => calls.push(`load:${reason}`),
    syncCachedTodosToNative: () => calls.push('syncCachedTodosToNative'),
    clearNativeReminders: () => calls.push('clearNativeReminders'),
  };
}

function fakeNotifications(): NotificationCollaborator & { calls: string[] } {
  const calls: string[] = [];
  return {
    calls,
    startSocket: (token) => calls.push(`start:${token}`),
    stopSocket: () => calls.push('stop'),
    markDisconnected: () => calls.push('disconnected'),
    clear: () => calls.push('clear'),
    startBridge: async () => {
      calls.push('bridge');
      return () => calls.push('bridge-closed');
    },
  };
}

let online = true;
let stops: Array<() => void> = [];

async function start(
  options: {
    path?: string;
    token?: string;
    workspace?: WorkspaceCollaborator;
    notifications?: NotificationCollaborator;
    now?: () => number;
    afterFirstPaint?: (work: () => void) => void;
    sessionMark?: SessionMark;
  } = {},
) {
  if (options.token) {
    localStorage.setItem('quorvel-tandel.auth.token', options.token);
  }
  const pinia = createPinia();
  pinia.use(piniaPluginPersistedstate);
  createApp({}).use(pinia);
  setActivePinia(pinia);
  const auth = useAuthStore();
  const bus = new PageEventBus();
  const router = createAppRouter();
  await router.push(options.path ?? '/').catch(() => undefined);
  const stop = startMainWindow({
    router,
    auth,
    authService: new AuthService(useAuthStore, bus),
    bus,
    workspace: options.workspace,
    notifications: options.notifications,
    now: options.now,
    afterFirstPaint: options.afterFirstPaint,
    sessionMark: options.sessionMark,
  });
  stops.push(stop);
  return { auth, bus, router, stop };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 20));

beforeEach(() => {
  localStorage.clear();
  window.location.hash = '';
  online = true;
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => online });
  for (const method of ['info', 'warn', 'log', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {});
});

afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  toast.clear();
  delete window.__QUORVEL__;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('crash check', () => {
  it('with the run marked by its caller, reports the crash it is told of and leaves the mark alone', async () => {
    const service: Service = { me: () => ({ status: 200, body: { code: 0, data: { id: 'u1' } } }), events: [] };
    stubService(service);
    const mark = JSON.stringify({ running: true, startedAt: 7, closedAt: null, windowLabel: 'main' });
    localStorage.setItem('quorvel.analytics.session-state.v1', mark);
    const started = await start({ now: () => 5000, sessionMark: { previousRunUnclosed: true, close: () => undefined } });
    await vi.waitFor(() => expect(service.events.map((event) => event.event_name)).toContain('client_crash'));
    started.stop();
    expect(localStorage.getItem('quorvel.analytics.session-state.v1')).toBe(mark);
  });

  it('reports an unclean shutdown once and records the clean close', async () => {
    const service: Service = { me: () => ({ status: 200, body: { code: 0, data: { id: 'u1' } } }), events: [] };
    stubService(service);
    localStorage.setItem('quorvel.analytics.session-state.v1', JSON.stringify({ running: true, startedAt: 1, closedAt: null, windowLabel: 'main' }));
    const first = await start({ now: () => 5000 });
    await vi.waitFor(() => expect(service.events).toHaveLength(2));
    expect(service.events.filter((event) => event.event_name === 'client_crash')).toHaveLength(1);
    expect(service.events.find((event) => event.event_name === 'client_crash')!.properties).toMatchObject({
      severity: 'fatal',
      error_code: 'UNCLEAN_SHUTDOWN',
      error_message: 'Previous desktop session did not close cleanly',
    });
    const running = JSON.parse(localStorage.getItem('quorvel.analytics.session-state.v1')!);
    expect(running).toMatchObject({ running: true, closedAt: null, windowLabel: 'main' });

    first.stop();
    const closed = JSON.parse(localStorage.getItem('quorvel.analytics.session-state.v1')!);
    expect(closed).toMatchObject({ running: false, startedAt: running.startedAt, windowLabel: 'main' });
    expect(typeof closed.closedAt).toBe('number');

    service.events.length = 0;
    await start();
    await vi.waitFor(() => expect(service.events.length).toBeGreaterThan(0));
    await settle();
    expect(service.events.map((event) => event.event_name)).toEqual(['app_open']);
  });
});

describe('before the first paint', () => {
  it('sends no report and makes no service or reminder call until the window has painted, and none once it went', async () => {
    for (const leaveFirst of [false, true]) {
      const service: Service = { me: () => ({ status: 200, body: { code: 0, data: { id: 'u1' } } }), events: [] };
      const me = vi.fn(service.me);
      service.me = me;
      stubService(service);
      localStorage.setItem('quorvel-tandel.auth', JSON.stringify({ token: 'tok', user: { id: 'u1' }, requiresPhoneBinding: false }));
      localStorage.setItem('quorvel.analytics.session-state.v1', JSON.stringify({ running: true, startedAt: 1, closedAt: null, windowLabel: 'main' }));
      const painted: Array<() => void> = [];
      const workspace = fakeWorkspace();
      const { stop } = await start({ token: 'tok', workspace, afterFirstPaint: (work) => painted.push(work) });
      await settle();
      expect(service.events).toEqual([]);
      expect(me).not.toHaveBeenCalled();
      expect(workspace.calls).not.toContain('syncCachedTodosToNative');
      // The session is marked as running at once, so a crash before the paint is still caught next time.
      expect(JSON.parse(localStorage.getItem('quorvel.analytics.session-state.v1')!)).toMatchObject({ running: true, closedAt: null });

      if (leaveFirst) stop();
      for (const work of painted.splice(0)) work();
      await settle();
      if (leaveFirst) {
        expect(service.events).toEqual([]);
        expect(workspace.calls).not.toContain('syncCachedTodosToNative');
        continue;
      }
      await vi.waitFor(() => expect(service.events.map((event) => event.event_name).sort()).toEqual(['app_open', 'client_crash', 'user_active']), { timeout: 5000 });
      await vi.waitFor(() => expect(me).toHaveBeenCalledTimes(1), { timeout: 5000 });
      expect(workspace.calls).toContain('syncCachedTodosToNative');
      stop();
      localStorage.clear();
    }
  });
});

describe('start-up reports and errors', () => {
  it('reports app_open always, user_active only for a known user, and uncaught errors', async () => {
    const service: Service = { me: () => ({ status: 200, body: { code: 0, data: { id: 'u1' } } }), events: [] };
    stubService(service);
    localStorage.setItem('quorvel-tandel.auth', JSON.stringify({ token: 'tok', user: { id: 'u1', created_at: 1700000000 }, requiresPhoneBinding: false }));
    await start({ token: 'tok' });
    window.dispatchEvent(new ErrorEvent('error', { message: 'boom', error: new Error('boom') }));
    window.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: 'nope' }));
    await vi.waitFor(() => expect(service.events).toHaveLength(4));
    const names = service.events.map((event) => event.event_name);
    expect(names).toEqual(expect.arrayContaining(['app_open', 'user_active', 'client_error', 'client_error']));
    const active = service.events.find((event) => event.event_name === 'user_active')!;
    expect(active.properties).toMatchObject({ active_source: 'app_open', registered_at: 1700000000 });
    const errors = service.events.filter((event) => event.event_name === 'client_error').map((event) => event.properties);
    expect(errors).toEqual([
      expect.objectContaining({ error_code: 'WINDOW_ERROR', error_message: 'boom', module: 'app', has_stack: true, stack_hash: expect.stringMatching(/^hash_/) }),
      expect.objectContaining({ error_code: 'UNHANDLED_REJECTION', error_message: 'nope', has_stack: false }),
    ]);
  });
});

describe('session check', () => {
  it('sends an account that must bind a phone to the sign-in view in binding mode', async () => {
    stubService({ me: () => ({ status: 403, body: { code: 403, msg: 'PHONE_BINDING_REQUIRED', data: null } }), events: [] });
    const { router, auth } = await start({ token: 'tok' });
    await vi.waitFor(() => expect(router.currentRoute.value.name).toBe('login'));
    expect(router.currentRoute.value.query).toEqual({ redirect: '/', bind_phone: '1' });
    expect(auth.token).toBe('tok');
  });

  it('signs out on an invalid session', async () => {
    stubService({ me: () => ({ status: 401, body: { code: 401, msg: 'INVALID_SESSION', data: null } }), events: [] });
    const workspace = fakeWorkspace();
    const { router } = await start({ token: 'tok', workspace });
    await vi.waitFor(() => expect(router.currentRoute.value.name).toBe('login'));
    expect(localStorage.getItem('quorvel-tandel.auth.token')).toBeNull();
    expect(workspace.calls).toContain('clearForLogout');
  });

  it('stays put when the service cannot be reached', async () => {
    stubService({ me: () => ({ status: 502, body: '<html>' }), events: [] });
    const { router } = await start({ token: 'tok' });
    await settle();
    expect(router.currentRoute.value.name).toBe('home');
    expect(console.info).toHaveBeenCalledWith('[quorvel:app] session:error', expect.objectContaining({ error: 'HTTP 502' }));
  });

  it('runs after the notification bridge, followed by the native reminder list', async () => {
    stubService({ me: () => ({ status: 200, body: { code: 0, data: { id: 'u1', phone_bound: true } } }), events: [] });
    // A shell without the HTTP client, so the session check goes through the stubbed fetch.
    const invoke = async (command: string) => {
      if (command === 'http:fetch') throw new Error('command http:fetch not found');
      return [];
    };
    window.__QUORVEL__ = { label: 'main', invoke: invoke as never, listen: async () => () => {}, emit: async () => {} };
    const workspace = fakeWorkspace();
    const notifications = fakeNotifications();
    const { auth } = await start({ token: 'tok', workspace, notifications });
    await vi.waitFor(() => expect(auth.userId).toBe('u1'));
    expect(notifications.calls).toEqual(['bridge', 'start:tok']);
    expect(workspace.calls).toEqual(['clearLegacyLocalData', 'syncCachedTodosToNative']);
  });
});

describe('periodic refresh', () => {
  it('refreshes every minute while online, stops offline and refreshes at once when back online', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    stubService({ me: () => ({ status: 200, body: { code: 0, data: { id: 'u1' } } }), events: [] });
    let clock = 1_000_000;
    const workspace = fakeWorkspace();
    await start({ token: 'tok', workspace, now: () => clock });
    const loads = () => workspace.calls.filter((call) => call.startsWith('load:'));

    clock += 60000;
    vi.advanceTimersByTime(60000);
    expect(loads()).toEqual(['load:browser-interval']);

    online = false;
    clock += 60000;
    vi.advanceTimersByTime(60000);
    expect(loads()).toHaveLength(1);

    online = true;
    window.dispatchEvent(new Event('online'));
    expect(loads()).toEqual(['load:browser-interval', 'load:network-online']);

    // The interval waits for the minimum age after any refresh.
    clock += 10000;
    vi.advanceTimersByTime(60000);
    expect(loads()).toHaveLength(2);
  });

  it('does nothing without a session', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    stubService({ me: () => ({ status: 200, body: { code: 0, data: null } }), events: [] });
    const workspace = fakeWorkspace();
    let clock = 0;
    await start({ path: '/login', workspace, now: () => clock });
    clock += 120000;
    vi.advanceTimersByTime(120000);
    window.dispatchEvent(new Event('online'));
    expect(workspace.calls.filter((call) => call.startsWith('load:'))).toEqual([]);
  });
});

describe('sign-in state', () => {
  it('signing out stops the socket, clears notices and toasts, hides the reminder window and empties its list', async () => {
    const invoked: Array<[string, unknown]> = [];
    window.__QUORVEL__ = {
      label: 'main',
      invoke: (async (command: string, args: unknown) => {
        invoked.push([command, args]);
        return command === 'deep_link:get_current' ? [] : null;
      }) as never,
      listen: async () => () => {},
      emit: async () => {},
    };
    stubService({ me: () => ({ status: 200, body: { code: 0, data: { id: 'u1' } } }), events: [] });
    const notifications = fakeNotifications();
    const { bus, router } = await start({ token: 'tok', notifications });
    toast.show('还在');
    bus.emit('auth:logout');
    await settle();
    expect(router.currentRoute.value.path).toBe('/login');
    expect(notifications.calls).toEqual(expect.arrayContaining(['stop', 'clear']));
    expect(toast.toasts).toHaveLength(0);
    expect(invoked).toEqual(
      expect.arrayContaining([
        ['hide_reminder_window', {}],
        ['sync_task_reminders', { todos: [] }],
        ['close_today_window', {}],
      ]),
    );
  });

  it('a sign-in resets the workspace for the user and loads the board', async () => {
    stubService({ me: () => ({ status: 200, body: { code: 0, data: null } }), events: [] });
    const workspace = fakeWorkspace();
    const notifications = fakeNotifications();
    const { bus, auth } = await start({ path: '/login', workspace, notifications });
    auth.setUser({ id: 'u7', phone_bound: true });
    bus.emit('auth:login', { token: 'new-token', userId: 'u7' });
    await nextTick();
    expect(auth.token).toBe('new-token');
    expect(workspace.calls).toEqual(expect.arrayContaining(['resetForUser:u7', 'load:auth-login']));
    expect(notifications.calls).toContain('start:new-token');
  });

  it('the workspace is reset after the session record names the new user, so it reads the cache of that user', async () => {
    stubService({ me: () => ({ status: 200, body: { code: 0, data: null } }), events: [] });
    const sessionUserAtReset: unknown[] = [];
    const workspace = {
      ...fakeWorkspace(),
      resetForUser: () => {
        const session = JSON.parse(localStorage.getItem('quorvel-tandel.auth') ?? 'null') as { user?: { id?: string } } | null;
        sessionUserAtReset.push(session?.user?.id ?? null);
      },
    };
    const { bus } = await start({ path: '/login', workspace });
    new AuthService(useAuthStore, bus).applyAuthResponse({ token: 'new-token', user: { id: 'u7', phone_bound: true } });
    expect(sessionUserAtReset).toEqual(['u7']);
  });
});

describe('deep links', () => {
  it('opens an invitation link from the start and from a later launch', async () => {
    let deliver: ((event: { event: string; payload: unknown }) => void) | undefined;
    window.__QUORVEL__ = {
      label: 'main',
      invoke: (async (command: string) => (command === 'deep_link:get_current' ? ['quorvel://action-link/abl_first/'] : null)) as never,
      listen: (async (_name: string, handler: typeof deliver) => {
        deliver = handler;
        return () => {};
      }) as never,
      emit: async () => {},
    };
    stubService({ me: () => ({ status: 200, body: { code: 0, data: { id: 'u1' } } }), events: [] });
    const { router } = await start({ token: 'tok' });
    await vi.waitFor(() => expect(router.currentRoute.value.query.action_link).toBe('abl_first'));
    deliver!({ event: 'deep-link://new-url', payload: ['https://example.test/x?action_link=abl_second', 'quorvel://action-link/not-a-token'] });
    await vi.waitFor(() => expect(router.currentRoute.value.query.action_link).toBe('abl_second'));
    expect(router.currentRoute.value.name).toBe('home');
  });
});
