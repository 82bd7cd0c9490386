import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { normalizeAuthRedirect } from './auth-redirect';
import { createAppRouter } from './router';

describe('normalizeAuthRedirect', () => {
  it.each([
    [undefined, '/'],
    [null, '/'],
    [['/a'], '/'],
    [42, '/'],
    ['', '/'],
    ['   ', '/'],
    ['index.html', '/'],
    ['/index.html', '/'],
    ['/index.html?x=1', '/'],
    ['/index.html#/login', '/'],
    ['https://evil.example/x', '/'],
    ['javascript:alert(1)', '/'],
    ['app://localhost/index.html', '/'],
    ['relative/path', '/'],
    [' /today-memo ', '/today-memo'],
    ['/?action_link=abl_x', '/?action_link=abl_x'],
  ])('%j goes to %j', (value, target) => {
    expect(normalizeAuthRedirect(value)).toBe(target);
  });
});

describe('router guard', () => {
  beforeEach(() => {
    localStorage.clear();
    window.location.hash = '';
  });
  afterEach(() => localStorage.clear());

  async function land(path: string, token: string | null, bindingPending = false) {
    if (token) localStorage.setItem('quorvel-tandel.auth.token', token);
    const router = createAppRouter(() => bindingPending);
    await router.push(path).catch(() => undefined);
    return router.currentRoute.value;
  }

  it.each([
    ['/', null, 'login', { redirect: '/' }],
    ['/today-memo', null, 'login', { redirect: '/today-memo' }],
    ['/no-such-page', null, 'login', { redirect: '/' }],
    ['/login', null, 'login', {}],
    ['/', 'tok', 'home', {}],
    ['/no-such-page', 'tok', 'home', {}],
    ['/login?redirect=https://evil.example', 'tok', 'home', {}],
    ['/login?redirect=%2Ftoday-memo', 'tok', 'today-memo', {}],
  ])('%s with token %j lands on %s %j', async (path, token, name, query) => {
    const route = await land(path, token);
    expect(route.name).toBe(name);
    expect(route.query).toEqual(query);
  });

  it('keeps a signed-in account that must bind a phone on the sign-in view', async () => {
    const route = await land('/login?redirect=%2F&bind_phone=1', 'tok', true);
    expect(route.name).toBe('login');
    expect(route.query).toEqual({ redirect: '/', bind_phone: '1' });
  });
});
