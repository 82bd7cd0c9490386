// The opener and the directory chooser of the real executable: URLs reach the desktop's handler
// (here a stand-in xdg-open that records its arguments), and the chooser answers a folder or null.
import assert from 'node:assert/strict';
import { chmod, mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { createProfile, launchApp, removeProfile, waitFor } from './harness/app.mjs';
import { xdotool } from './harness/desktop.mjs';

const invoke = (page, command, args = {}) =>
  page.evaluate(([name, values]) => window.__QUORVEL__.invoke(name, values).catch((error) => ({ error })), [
    command,
    args,
  ]);

describe('the opener and the directory chooser', { timeout: 120000 }, () => {
  let app;
  let main;
  let opened;

  before(async () => {
    const profile = await createProfile();
    const tools = path.join(profile.root, 'tools');
    opened = path.join(profile.root, 'opened.txt');
    await mkdir(tools);
    await writeFile(path.join(tools, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" >> '${opened}'\n`);
    await chmod(path.join(tools, 'xdg-open'), 0o755);
    app = await launchApp({ profile, env: { PATH: `${tools}:${process.env.PATH}` } });
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
  });

  const openedLines = async () => (await readFile(opened, 'utf8').catch(() => '')).split('\n').filter(Boolean);

  test('web and mail addresses go to the desktop handler; other schemes never do', async () => {
    assert.equal(await invoke(main, 'opener:open_url', { url: 'https://example.com/help?q=1' }), null);
    assert.equal(await invoke(main, 'opener:open_url', { url: 'mailto:help@example.com' }), null);
    await waitFor(async () => (await openedLines()).length === 2, { what: 'the handler to run twice' });
    assert.deepEqual(await openedLines(), ['https://example.com/help?q=1', 'mailto:help@example.com']);

    const refused = await invoke(main, 'opener:open_url', { url: '/usr/bin/xterm' });
    assert.deepEqual(refused, { error: 'not a URL: /usr/bin/xterm' });
    await new Promise((resolve) => setTimeout(resolve, 300));
    assert.equal((await openedLines()).length, 2);
  });

  test('revealing a file opens its folder', async () => {
    const file = path.join(app.profile.home, 'report.log');
    await writeFile(file, 'x\n');
    assert.equal(await invoke(main, 'opener:reveal_item_in_dir', { path: file }), null);
    await waitFor(async () => (await openedLines()).length === 3, { what: 'the folder to open' });
    assert.equal((await openedLines())[2], `file://${app.profile.home}`);
    const missing = await invoke(main, 'opener:reveal_item_in_dir', { path: path.join(app.profile.home, 'nope') });
    assert.match(missing.error, /^no such file or folder: /);
  });

  async function chooserWindow() {
    return waitFor(async () => (await app.windows()).find((window) => window.title === '选择缓存保存位置' && window.mapState === 'IsViewable'), {
      what: 'the directory chooser',
    });
  }

  test('cancelling the chooser answers null and choosing a folder answers its path', async () => {
    const start = path.join(app.profile.home, 'start');
    const chosen = path.join(app.profile.home, 'chosen');
    await mkdir(start);
    await mkdir(chosen);

    const cancelled = invoke(main, 'dialog:open', { title: '选择缓存保存位置', path: start });
    let dialog = await chooserWindow();
    await xdotool(app.environment.DISPLAY, 'windowfocus', '--sync', String(Number(dialog.id)));
    await xdotool(app.environment.DISPLAY, 'key', 'Escape');
    assert.equal(await cancelled, null);

    const answered = invoke(main, 'dialog:open', { title: '选择缓存保存位置', path: start });
    dialog = await chooserWindow();
    await xdotool(app.environment.DISPLAY, 'windowfocus', '--sync', String(Number(dialog.id)));
    await xdotool(app.environment.DISPLAY, 'key', 'ctrl+a');
    await xdotool(app.environment.DISPLAY, 'type', '--delay', '20', chosen);
    await xdotool(app.environment.DISPLAY, 'key', 'Return');
    assert.equal(await answered, chosen);
  });
});
