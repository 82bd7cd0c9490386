// Invitation links reaching the real executable from outside: a second launch with
// "quorvel://action-link/{token}" hands the link to the running app, which opens the preview
// (after signing in when signed out).
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchAgain, removeProfile, waitFor } from './harness/app.mjs';
import { click, signInThroughView } from './harness/app-input.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';

describe('invitation links opened from outside the app', { timeout: 240000 }, () => {
  let service;
  let app;
  let main;
  let inviter;

  before(async () => {
    service = await startReferenceService();
    inviter = await service.signIn('13912340241');
    await service.call('PATCH', '/me', { token: inviter.token, body: { nickname: '陈一鸣' } });
    app = await launchAppAgainst(service);
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  const has = (selector) => main.evaluate((query) => document.querySelector(query) !== null, selector);
  const textOf = (selector) => main.evaluate((query) => document.querySelector(query)?.textContent?.trim() ?? null, selector);

  async function launchWith(url) {
    const second = await launchAgain(app.profile, app.environment, [url]);
    assert.equal(second.code, 0, second.output);
  }

  test('signed out, a friend link waits for the sign-in, then opens its preview', async () => {
    await waitFor(() => has('[data-view="login"]'), { what: 'the sign-in view' });
    const { url } = await service.call('POST', '/action-links', { token: inviter.token, body: { kind: 'friend_request_accept' } });
    await launchWith(url);
    await waitFor(() => main.evaluate(() => decodeURIComponent(location.hash).includes('action_link=abl_')), {
      what: 'the link kept in the sign-in redirect',
    });
    await signInThroughView(main, service, '13912340242');
    await waitFor(() => has('[data-action="accept-link"]:not([disabled])'), { what: 'the friend link preview' });
    assert.equal(await textOf('[data-field="link-headline"]'), '陈一鸣');
    await click(main, '[data-action="accept-link"]');
    await waitFor(() => has('[data-view="friend-requests"]'), { what: 'the friends drawer on its requests' });
  });

  test('signed in, a task link opens its preview in the running app', async () => {
    const todo = await service.call('POST', '/todos', { token: inviter.token, body: { name: '季度复盘' } });
    const { url } = await service.call('POST', '/action-links', { token: inviter.token, body: { kind: 'todo_join', todo_id: todo.id } });
    await launchWith(url);
    await waitFor(() => has('[data-action="accept-link"]:not([disabled])'), { what: 'the task link preview' });
    assert.equal(await textOf('[data-field="link-headline"]'), '季度复盘');
    await click(main, '[data-action="accept-link"]');
    await waitFor(() => has(`[data-board-task-id="${todo.id}"]`), { what: 'the joined task on the board' });
  });
});
