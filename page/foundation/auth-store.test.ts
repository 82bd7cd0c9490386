import { createPinia, setActivePinia } from 'pinia';
import piniaPluginPersistedstate from 'pinia-plugin-persistedstate';
import { beforeEach, describe, expect, it } from 'vitest';
import { createApp, nextTick } from 'vue';
import { useAuthStore } from './auth-store';

function freshStore() {
  const pinia = createPinia();
  pinia.use(piniaPluginPersistedstate);
  // Plugins run only for a pinia installed in an app.
  createApp({}).use(pinia);
  setActivePinia(pinia);
  return useAuthStore();
}

beforeEach(() => localStorage.clear());

describe('session store start-up', () => {
  it('takes the token key when no session record exists', () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    const store = freshStore();
    expect(store.token).toBe('tok');
    expect(store.isAuthenticated).toBe(true);
  });

  it('lets the persisted record win over the token key', () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    localStorage.setItem('quorvel-tandel.auth', JSON.stringify({ token: null, user: null, requiresPhoneBinding: false }));
    const store = freshStore();
    expect(store.token).toBeNull();
    expect(store.isAuthenticated).toBe(false);
  });

  it('ignores a damaged record', () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    localStorage.setItem('quorvel-tandel.auth', '{not json');
    expect(freshStore().token).toBe('tok');
  });

  it('restores user and pending binding from the record', () => {
    localStorage.setItem(
      'quorvel-tandel.auth',
      JSON.stringify({ token: 'tok', user: { id: 'u1', phone_bound: false }, requiresPhoneBinding: true }),
    );
    const store = freshStore();
    expect(store.userId).toBe('u1');
    expect(store.isAuthenticated).toBe(false);
  });
});

describe('session store state', () => {
  it.each([
    [null, false, false],
    ['', false, false],
    ['tok', false, true],
    ['tok', true, false],
  ])('token %j with binding pending %j is authenticated: %j', (token, pending, expected) => {
    const store = freshStore();
    store.setToken(token);
    store.setRequiresPhoneBinding(pending);
    expect(store.isAuthenticated).toBe(expected);
  });

  it('writes the three fields back after every change', async () => {
    const store = freshStore();
    store.setToken('tok');
    store.setUser({ id: 'u1', phone_bound: true });
    await nextTick();
    expect(JSON.parse(localStorage.getItem('quorvel-tandel.auth')!)).toEqual({
      token: 'tok',
      user: { id: 'u1', phone_bound: true },
      requiresPhoneBinding: false,
    });
  });

  it('syncFromStorage takes over a token written elsewhere', () => {
    const store = freshStore();
    localStorage.setItem('quorvel-tandel.auth.token', 'from-other-window');
    store.syncFromStorage();
    expect(store.token).toBe('from-other-window');
  });

  it('clearAuth keeps the token key; logout removes it', () => {
    localStorage.setItem('quorvel-tandel.auth.token', 'tok');
    const store = freshStore();
    store.setUser({ id: 'u1' });
    store.setRequiresPhoneBinding(true);
    store.clearAuth();
    expect([store.token, store.user, store.requiresPhoneBinding]).toEqual([null, null, false]);
    expect(localStorage.getItem('quorvel-tandel.auth.token')).toBe('tok');
    store.setToken('tok');
    store.logout();
    expect(store.token).toBeNull();
    expect(localStorage.getItem('quorvel-tandel.auth.token')).toBeNull();
  });
});
