// The task board's full load on the real executable: after sign-in the to-do cache fills, the
// today window hears the change, and the native reminder state holds the active to-dos.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { signInThroughView } from './harness/app-input.mjs';
import { identifier, removeProfile, waitFor } from './harness/app.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';

describe('task board sync inside the app', { timeout: 180000 }, () => {
  const phone = '13912340008';
  let service;
  let app;
  let main;
  let active;
  let done;

  before(async () => {
    service = await startReferenceService();
    const { token } = await service.signIn(phone);
    const start = Math.floor(Date.now() / 1000) + 3 * 3600;
    active = await service.call('POST', '/todos', { token, body: { name: '提交周报', start_at: start, due_at: start + 3600 } });
    done = await service.call('POST', '/todos', { token, body: { name: '已经做完', start_at: start, due_at: start + 3600 } });
    await service.call('POST', `/todos/${done.id}/complete`, { token });
    service.endCodeCooldown(phone);
    app = await launchAppAgainst(service);
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  test('sign-in loads the board into the cache, the today window and the native reminders', async () => {
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view="login"]') !== null), { what: 'the sign-in view' });
    await main.evaluate(() => window.__QUORVEL__.invoke('open_today_window', { view: 'today' }));
    const today = await app.page('today-floating');
    await today.evaluate(async () => {
      window.__cacheEvents = [];
      await window.__QUORVEL__.listen('todo:cache-updated', ({ payload }) => window.__cacheEvents.push(payload));
    });

    await signInThroughView(main, service, phone);

    const cached = await waitFor(
      () =>
        main.evaluate(() => {
          const key = Object.keys(localStorage).find((name) => name.startsWith('quorvel-tandel.todo-cache.v2.'));
          return key ? JSON.parse(localStorage.getItem(key)) : undefined;
        }),
      { what: 'the to-do cache' },
    );
    assert.deepEqual(cached.map((todo) => todo.id).sort(), [active.id, done.id].sort());

    const heard = await waitFor(
      () => today.evaluate(() => window.__cacheEvents.find((event) => event.source === 'remote-sync')),
      { what: 'the cache event in the today window' },
    );
    assert.equal(heard.type, 'batch');
    assert.ok(heard.todos.some((todo) => todo.id === active.id));

    const stateFile = path.join(app.profile.data, identifier, 'task-reminder-state.json');
    const state = await waitFor(
      async () => {
        const text = await readFile(stateFile, 'utf8').catch(() => '');
        const parsed = text ? JSON.parse(text) : undefined;
        return parsed?.todos?.some((todo) => todo.id === active.id) ? parsed : undefined;
      },
      { what: 'the active to-do in the native reminder state' },
    );
    assert.deepEqual(state.todos.map((todo) => todo.id), [active.id]);
  });
});
