import { flushPromises, mount } from '@vue/test-utils';
import { createPinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import App from './App.vue';
import { createAppRouter } from './foundation/router';
import { windowDragDirective } from './foundation/window-drag';

beforeEach(() => {
  localStorage.clear();
  window.location.hash = '';
  for (const method of ['info', 'warn', 'log', 'error'] as const) vi.spyOn(console, method).mockImplementation(() => {});
  vi.stubGlobal('fetch', vi.fn(async () => new Response('')));
});

afterEach(() => {
  delete window.__QUORVEL__;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function mountAs(label: string | null) {
  if (label !== null) {
    window.__QUORVEL__ = { label, invoke: (async () => null) as never, listen: async () => () => {}, emit: async () => {} };
  }
  const pinia = createPinia();
  const router = createAppRouter(() => false);
  const app = mount(App, { global: { plugins: [pinia, router], directives: { windowDrag: windowDragDirective } } });
  await router.isReady().catch(() => undefined);
  await flushPromises();
  // Each window's view loads apart; the shell holds it once its code is in.
  await vi.waitFor(() => expect(app.get('.app-shell').element.children.length).toBeGreaterThan(0), { timeout: 10000 });
  return app;
}

describe('window roles', () => {
  it.each([
    ['task-reminder', 'reminder', '[data-view="reminder"]'],
    ['today-floating', 'today', '[data-view="today"][data-embedded="false"]'],
  ])('the %s window shows only its own view', async (label, role, selector) => {
    const app = await mountAs(label);
    expect(app.get('.app-shell').attributes('data-window-role')).toBe(role);
    expect(app.find(selector).exists()).toBe(true);
    expect(app.find('.toast-host').exists()).toBe(false);
    app.unmount();
  });

  it.each([['main'], [null]])('the window labelled %j shows the root view with the router and the toast host', async (label) => {
    const app = await mountAs(label);
    expect(app.get('.app-shell').attributes('data-window-role')).toBe('main');
    expect(app.find('.root-view').exists()).toBe(true);
    expect(app.find('.toast-host').exists()).toBe(true);
    await vi.waitFor(() => expect(window.location.hash).toBe('#/login?redirect=/'));
    app.unmount();
  });
});
