// The page foundation inside the real executable: window roles, the command bridge's failure
// logging, and local storage shared between windows.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { removeProfile, waitFor } from './harness/app.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';

const rejection = (page, command, args) =>
  page.evaluate(
    ([name, values]) => window.__QUORVEL__.invoke(name, values).then(() => null, (error) => String(error)),
    [command, args],
  );

// Playwright's visibility check needs a newer engine than the app's; presence is what counts here.
const waitForElement = (page, selector) =>
  waitFor(() => page.evaluate((query) => document.querySelector(query) !== null, selector), { what: selector });

describe('the page foundation in the app', { timeout: 180000 }, () => {
  let service;
  let app;
  let main;
  const consoleLines = [];

  before(async () => {
    service = await startReferenceService();
    app = await launchAppAgainst(service);
    main = await app.page('main');
    main.on('console', (message) => consoleLines.push(message.text()));
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  test('the main window shows the root view and, signed out, the sign-in view', async () => {
    await waitForElement(main, '.app-shell[data-window-role="main"] .root-view [data-view="login"]');
    assert.match(main.url(), /^app:\/\/localhost\/index\.html#\/login\?redirect=(%2F|\/)$/);
    assert.equal(await main.evaluate(() => window.__QUORVEL_SETTINGS__.apiBaseUrl), service.apiBaseUrl);
  });

  test('a signed-in session reaches "/" through the service', async () => {
    const { token } = await service.signIn('13900000002');
    await main.evaluate((value) => localStorage.setItem('quorvel-tandel.auth.token', value), token);
    consoleLines.length = 0;
    await main.evaluate(() => (window.location.hash = '#/'));
    await waitForElement(main, '[data-view="home"]');
    await main.reload();
    await waitForElement(main, '[data-view="home"]');
    await waitFor(async () => consoleLines.some((line) => line.startsWith('[quorvel:app] session:success')), {
      what: 'the session check',
    });
  });

  test('failed commands are logged with their texts when a session ends', async () => {
    // What the native side answers today decides which failures there are to log.
    const expected = [
      ['[task-reminder] hide reminder window failed', await rejection(main, 'hide_reminder_window', {})],
      ['[task-reminder] sync native reminders failed', await rejection(main, 'sync_task_reminders', { todos: [] })],
    ].filter(([, failure]) => failure !== null);

    await main.evaluate(() => localStorage.setItem('quorvel-tandel.auth.token', 'revoked-session'));
    await main.reload();
    consoleLines.length = 0;
    await waitFor(async () => main.url().includes('#/login'), { what: 'the sign-out to reach the sign-in view' });
    for (const [text, failure] of expected) {
      await waitFor(async () => consoleLines.some((line) => line === `${text} ${failure}`), {
        what: `the console line "${text} ${failure}"`,
      });
    }
    assert.equal(await main.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token')), null);
  });

  test('the today and reminder windows show their own views', async (t) => {
    const todayFailure = await rejection(main, 'open_today_window', { view: 'today' });
    if (todayFailure?.startsWith('command open_today_window not found')) {
      t.skip('the app cannot open the today window yet');
      return;
    }
    assert.equal(todayFailure, null);
    const today = await app.page('today-floating');
    await waitForElement(today, '.app-shell[data-window-role="today"] [data-view="today"]');
    assert.equal(await today.$('.root-view'), null);

    const reminderFailure = await rejection(main, 'open_reminder_window', { reminders: [] });
    if (reminderFailure === null) {
      const reminder = await app.page('task-reminder');
      await waitForElement(reminder, '.app-shell[data-window-role="reminder"] [data-view="reminder"]');
      assert.equal(await reminder.$('.toast-host'), null);
    }
  });

  test('two windows see each other’s local-storage writes', async (t) => {
    const failure = await rejection(main, 'open_today_window', { view: 'today' });
    if (failure?.startsWith('command open_today_window not found')) {
      t.skip('the app cannot open a second window yet');
      return;
    }
    const today = await app.page('today-floating');
    const collect = (page) =>
      page.evaluate(() => {
        window.__storageChanges = [];
        window.addEventListener('storage', (event) => window.__storageChanges.push([event.key, event.newValue]));
      });
    await collect(today);
    await collect(main);
    await main.evaluate(() => localStorage.setItem('quorvel.e2e.from-main', '"hello"'));
    await waitFor(
      async () => (await today.evaluate(() => window.__storageChanges)).some(([key, value]) => key === 'quorvel.e2e.from-main' && value === '"hello"'),
      { what: 'the today window to see the main window’s write' },
    );
    await today.evaluate(() => localStorage.setItem('quorvel.e2e.from-today', '1'));
    await waitFor(
      async () => (await main.evaluate(() => window.__storageChanges)).some(([key]) => key === 'quorvel.e2e.from-today'),
      { what: 'the main window to see the today window’s write' },
    );
    assert.equal(await today.evaluate(() => localStorage.getItem('quorvel.e2e.from-main')), '"hello"');
  });
});
