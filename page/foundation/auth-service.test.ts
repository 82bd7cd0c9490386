import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AuthService } from './auth-service';
import { useAuthStore } from './auth-store';
import { PageEventBus } from './event-bus';

function respond(status: number, body: unknown) {
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => new Response(JSON.stringify(body), { status })),
  );
}

function setUp() {
  setActivePinia(createPinia());
  const bus = new PageEventBus();
  const events: string[] = [];
  bus.on('auth:login', (payload) => events.push(`login:${payload.token}:${payload.userId}`));
  bus.on('auth:logout', () => events.push('logout'));
  return { service: new AuthService(useAuthStore, bus), store: useAuthStore(), events };
}

beforeEach(() => {
  localStorage.clear();
  for (const method of ['info', 'error', 'log'] as const) vi.spyOn(console, method).mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('applyAuthResponse', () => {
  it.each([
    [true, false, true],
    [undefined, false, true],
    [false, true, false],
  ])('phone_bound %j: binding pending %j, authenticated %j', (phoneBound, pending, authenticated) => {
    const { service, store, events } = setUp();
    service.applyAuthResponse({ token: 'tok', user: { id: 'u1', phone_bound: phoneBound } });
    expect(localStorage.getItem('quorvel-tandel.auth.token')).toBe('tok');
    expect(store.token).toBe('tok');
    expect(store.requiresPhoneBinding).toBe(pending);
    expect(store.isAuthenticated).toBe(authenticated);
    expect(events).toEqual(['login:tok:u1']);
  });
});

describe('refreshSession', () => {
  it('takes the account on success', async () => {
    const { service, store } = setUp();
    respond(200, { code: 0, msg: 'ok', data: { id: 'u9', phone_bound: true } });
    await expect(service.refreshSession()).resolves.toEqual({ id: 'u9', phone_bound: true });
    expect(store.userId).toBe('u9');
  });

  it('marks the binding pending on PHONE_BINDING_REQUIRED', async () => {
    const { service, store, events } = setUp();
    store.setToken('tok');
    respond(403, { code: 403, msg: 'PHONE_BINDING_REQUIRED: bind a phone first', data: null });
    await expect(service.refreshSession()).resolves.toBeUndefined();
    expect(store.requiresPhoneBinding).toBe(true);
    expect(store.token).toBe('tok');
    expect(events).toEqual([]);
  });

  it('signs out on 401', async () => {
    const { service, store, events } = setUp();
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    store.setToken('tok');
    respond(401, { code: 401, msg: 'INVALID_SESSION', data: null });
    await expect(service.refreshSession()).resolves.toBeUndefined();
    expect(store.token).toBeNull();
    expect(localStorage.getItem('quorvel-tandel.auth.token')).toBeNull();
    expect(events).toEqual(['logout']);
  });

  it('passes other failures on', async () => {
    const { service, store } = setUp();
    store.setToken('tok');
    respond(500, { code: 5001, msg: 'INTERNAL', data: null });
    await expect(service.refreshSession()).rejects.toMatchObject({ status: 500 });
    expect(store.token).toBe('tok');
  });
});

describe('logoutRemote', () => {
  it('signs out locally and announces it even when the service cannot be reached', async () => {
    const { service, store, events } = setUp();
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    store.setToken('tok');
    store.setUser({ id: 'u1' });
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    await expect(service.logoutRemote()).resolves.toBeUndefined();
    expect([store.token, store.user]).toEqual([null, null]);
    expect(localStorage.getItem('quorvel-tandel.auth.token')).toBeNull();
    expect(events).toEqual(['logout']);
  });
});
