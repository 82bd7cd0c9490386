// The tray, start at login, links into the app and global shortcuts on the real executable.
import assert from 'node:assert/strict';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { executable, identifier, launchAgain, launchApp, removeProfile, waitFor } from './harness/app.mjs';
import { startTrayHost, trayIconOf, xdotool } from './harness/desktop.mjs';
import { ensureDisplay } from './harness/display.mjs';
import { invoke } from './harness/app-input.mjs';

const autostartEntry = (profile) => path.join(profile.home, '.config', 'autostart', `${identifier}.desktop`);
const initMarker = (profile) => path.join(profile.data, identifier, '.init');
const exists = (file) => stat(file).then(() => true, () => false);

// Records every payload of `event` the page hears in window.__heard[event].
async function hear(page, event) {
  await page.evaluate(async (name) => {
    window.__heard ??= {};
    window.__heard[name] = [];
    await window.__QUORVEL__.listen(name, ({ payload }) => window.__heard[name].push(payload));
  }, event);
  return () => page.evaluate((name) => window.__heard[name], event);
}

// Moves the pointer onto a window; xdotool's --sync would wait forever when it is there already.
async function pointAt(display, window) {
  await xdotool(display, 'mousemove', String(window.x + 4), String(window.y + 4));
  await new Promise((resolve) => setTimeout(resolve, 200));
}

describe('the tray and the desktop facilities', { timeout: 180000 }, () => {
  let display;
  let stopTrayHost;
  let app;
  let main;

  before(async () => {
    display = await ensureDisplay();
    stopTrayHost = await startTrayHost(display);
    app = await launchApp();
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    await stopTrayHost?.();
    if (app) await removeProfile(app.profile);
  });

  test('the first start creates the marker and a start-at-login entry for the executable', async () => {
    // First-run set-up waits until the main window has painted.
    assert.equal(await waitFor(() => readFile(initMarker(app.profile), 'utf8'), { what: 'the first-run marker' }), '1');
    const entry = await readFile(autostartEntry(app.profile), 'utf8');
    assert.match(entry, /^\[Desktop Entry\]\n/);
    assert.ok(entry.includes(`\nExec=${path.resolve(executable)}\n`), entry);
    assert.equal(await invoke(main, 'autostart:is_enabled'), true);
    assert.match(await app.logText(), /\[autostart\] first install detected, enabling autostart by default/);
  });

  test('the tray menu item 打开设置 shows the hidden main window and tells its page', async () => {
    const heard = await hear(main, 'quorvel:open-settings');
    await main.evaluate(() => window.close());
    await waitFor(async () => (await app.mainWindow())?.mapState === 'IsUnMapped', { what: 'the window to hide' });

    const icon = await trayIconOf(display, app.pid);
    await pointAt(display, icon);
    await xdotool(display, 'click', '3');
    // The menu reads 显示主窗口, 打开设置, a separator, 退出; the keyboard walks it.
    await new Promise((resolve) => setTimeout(resolve, 500));
    await xdotool(display, 'key', 'Down', 'Down', 'Return');

    await waitFor(async () => (await app.mainWindow())?.mapState === 'IsViewable', { what: 'the window to show' });
    assert.deepEqual(await waitFor(async () => ((await heard()).length ? heard() : undefined), { what: 'the event' }), [
      null,
    ]);
  });

  test('a left click on the tray icon shows the main window without opening the menu', async () => {
    await main.evaluate(() => window.close());
    await waitFor(async () => (await app.mainWindow())?.mapState === 'IsUnMapped', { what: 'the window to hide' });
    const icon = await trayIconOf(display, app.pid);
    await pointAt(display, icon);
    await xdotool(display, 'click', '1');
    await waitFor(async () => (await app.mainWindow())?.mapState === 'IsViewable', { what: 'the window to show' });
  });

  test('a registered global shortcut pressed on the desktop reaches the main page', async () => {
    const heard = await hear(main, 'global-shortcut://pressed');
    assert.equal(await invoke(main, 'global_shortcut:register', { shortcut: 'Ctrl+Alt+K' }), null);
    assert.equal(await invoke(main, 'global_shortcut:is_registered', { shortcut: 'ctrl+alt+k' }), true);
    await xdotool(display, 'key', 'ctrl+alt+k');
    assert.deepEqual(
      await waitFor(async () => ((await heard()).length ? heard() : undefined), { what: 'the press' }),
      [{ shortcut: 'Ctrl+Alt+K' }],
    );
    assert.equal(await invoke(main, 'global_shortcut:unregister', { shortcut: 'Ctrl+Alt+K' }), null);
    await xdotool(display, 'key', 'ctrl+alt+k');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal((await heard()).length, 1, 'a released shortcut is silent');
  });

  test('a second launch with a link hands it to the running main page and exits', async () => {
    const heard = await hear(main, 'deep-link://new-url');
    const second = await launchAgain(app.profile, app.environment, ['quorvel://action-link/abc']);
    assert.equal(second.code, 0, second.output);
    assert.deepEqual(
      await waitFor(async () => ((await heard()).length ? heard() : undefined), { what: 'the link' }),
      [['quorvel://action-link/abc']],
    );
    assert.ok(app.running, 'one process stays');
    assert.deepEqual(await invoke(main, 'deep_link:get_current'), ['quorvel://action-link/abc']);

    const other = await launchAgain(app.profile, app.environment, ['https://example.com/not-ours']);
    assert.equal(other.code, 0);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal((await heard()).length, 1, 'only quorvel: links are passed on');
  });

  test('the scheme is registered with the desktop', async () => {
    const handler = await readFile(path.join(app.profile.data, 'applications', `${identifier}.desktop`), 'utf8');
    assert.match(handler, /\nMimeType=x-scheme-handler\/quorvel;\n/);
    assert.ok(handler.includes(`\nExec=${path.resolve(executable)} %u\n`), handler);
    const defaults = await readFile(path.join(app.profile.home, '.config', 'mimeapps.list'), 'utf8');
    assert.match(defaults, new RegExp(`x-scheme-handler/quorvel=${identifier}\\.desktop`));
  });

  test('the opener refuses anything but web and mail addresses', async () => {
    const refused = await main.evaluate(() =>
      window.__QUORVEL__.invoke('opener:open_url', { url: 'file:///usr/bin/xterm' }).then(
        () => 'opened',
        (error) => error,
      ),
    );
    assert.equal(refused, 'refused to open a file URL: only http, https and mailto addresses may be opened');
  });

  test('a second start leaves a start-at-login the user turned off alone and reads its link', async () => {
    assert.equal(await invoke(main, 'autostart:disable'), null);
    assert.equal(await exists(autostartEntry(app.profile)), false);
    await app.stop();
    app = await launchApp({ profile: app.profile, args: ['quorvel://action-link/abl_start'] });
    main = await app.page('main');
    assert.equal(await invoke(main, 'autostart:is_enabled'), false);
    assert.equal(await exists(autostartEntry(app.profile)), false);
    assert.deepEqual(await invoke(main, 'deep_link:get_current'), ['quorvel://action-link/abl_start']);
    await waitFor(async () => (await app.logText()).includes('[autostart] init marker exists, skipping first-install'), {
      what: 'the marker record',
    });
  });

  test('the tray menu item 退出 ends the process with exit code 0', async () => {
    const icon = await trayIconOf(display, app.pid);
    await pointAt(display, icon);
    await xdotool(display, 'click', '3');
    await new Promise((resolve) => setTimeout(resolve, 500));
    // The separator is skipped: the third step lands on 退出.
    await xdotool(display, 'key', 'Down', 'Down', 'Down', 'Return');
    assert.deepEqual(await app.exited, { code: 0, signal: null });
  });
});
