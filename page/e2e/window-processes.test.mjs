// The app's windows on the real executable: one renderer process for all of them, and one local
// storage that every window sees at once and that survives a restart.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, describe, test } from 'node:test';
import { createProfile, launchApp, openTodayAndReminderWindows, removeProfile, waitFor } from './harness/app.mjs';
import { processTree } from './bench/process-memory.mjs';
import { SAMPLE_REMINDER } from './bench/chromium-app-windows.mjs';

const LABELS = ['main', 'today-floating', 'task-reminder'];

// Starts the app in `profile` and opens the today and reminder windows beside the main window.
async function launchWithThreeWindows(profile) {
  const app = await launchApp({ profile });
  const main = await app.page('main');
  await openTodayAndReminderWindows(main, SAMPLE_REMINDER);
  const pages = {};
  for (const label of LABELS) {
    pages[label] = await app.page(label);
    await waitFor(() => pages[label].evaluate(() => document.querySelector('#app')?.childElementCount > 0), {
      what: `the ${label} view`,
    });
  }
  return { app, pages };
}

// Renderers are forked by the engine's zygote and keep its command line, so they are told by their
// parent: a web-engine helper whose parent is a web-engine helper.
async function rendererCount(pid) {
  const helper = async (each) =>
    (await readFile(`/proc/${each}/cmdline`, 'utf8').catch(() => '')).split('\0')[0].endsWith('QtWebEngineProcess');
  const parentOf = async (each) => {
    const stat = await readFile(`/proc/${each}/stat`, 'utf8').catch(() => '');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  };
  let renderers = 0;
  for (const each of await processTree(pid)) {
    if ((await helper(each)) && (await helper(await parentOf(each)))) renderers += 1;
  }
  return renderers;
}

describe('the app windows', { timeout: 180000 }, () => {
  const profiles = [];
  let running;

  after(async () => {
    await running?.stop();
    for (const profile of profiles) await removeProfile(profile);
  });

  test('share one renderer and one local storage, which survives a restart in every window', async () => {
    const profile = await createProfile();
    profiles.push(profile);
    const first = await launchWithThreeWindows(profile);
    running = first.app;
    assert.equal(await rendererCount(first.app.pid), 1);

    for (const label of LABELS) {
      await first.pages[label].evaluate((key) => localStorage.setItem(key, `written in ${key}`), `probe:${label}`);
    }
    for (const label of LABELS) {
      const seen = await first.pages[label].evaluate(
        (keys) => keys.map((key) => localStorage.getItem(key)),
        LABELS.map((each) => `probe:${each}`),
      );
      assert.deepEqual(seen, LABELS.map((each) => `written in probe:${each}`), label);
    }

    first.pages.main.evaluate(() => window.__QUORVEL__.invoke('window_close')).catch(() => {});
    assert.deepEqual(await first.app.exited, { code: 0, signal: null });

    const second = await launchWithThreeWindows(profile);
    running = second.app;
    for (const label of LABELS) {
      assert.equal(
        await second.pages[label].evaluate((key) => localStorage.getItem(key), `probe:${label}`),
        `written in probe:${label}`,
        label,
      );
    }
  });
});
