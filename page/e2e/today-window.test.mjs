// The docking today window on the real executable under Xvfb: it opens flush with the right edge of
// the work area, docks to a 12-pixel strip, expands again, snaps to the edge it is dragged to and
// docks there when dropped, and its page hears every state change.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { launchApp, removeProfile, waitFor } from './harness/app.mjs';
import { placedWindowOfSize } from './harness/x11.mjs';
import { invoke } from './harness/app-input.mjs';

const run = promisify(execFile);
const STATE_EVENT = 'quorvel:today-window-state';

// The today window as the X server sees it: 380 × 600 at scale 1. Without a window manager the work
// area is the whole root window.
const todayWindow = async (app) => placedWindowOfSize(await app.windows(), app.environment.DISPLAY, 380, 600);

// Waits until the window has slid to `x` and answers what the X server then reports.
const slidTo = (app, x, what) =>
  waitFor(async () => {
    const window = await todayWindow(app);
    return window?.mapState === 'IsViewable' && window.x === x ? window : undefined;
  }, { what });

describe('the docking today window', { timeout: 180000 }, () => {
  let app;
  let main;
  let today;

  before(async () => {
    app = await launchApp();
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
  });

  const statesHeard = () => today.evaluate(() => window.__todayStates);
  const lastStateHeard = async () => (await statesHeard()).at(-1);

  test('open puts it flush with the right edge of the work area, centred along it, out of the task bar', async () => {
    assert.deepEqual(await invoke(main, 'get_today_window_state'), { edge: 'right', docked: false, pinned: false });
    assert.equal(await invoke(main, 'open_today_window', { view: 'today' }), null);
    today = await app.page('today-floating');
    await today.evaluate(async (event) => {
      window.__todayStates = [];
      await window.__QUORVEL__.listen(event, ({ payload }) => window.__todayStates.push(payload));
    }, STATE_EVENT);

    const root = await waitFor(() => todayWindow(app), { what: 'the today window' });
    const opened = await slidTo(app, root.rootWidth - 380, 'the today window at the right edge');
    assert.equal(opened.y, Math.trunc((root.rootHeight - 600) / 2));
    assert.match(opened.states, /_NET_WM_STATE_SKIP_TASKBAR/);
    assert.match(opened.states, /_NET_WM_STATE_ABOVE/);
    assert.equal(opened.title, '今日任务');
  });

  test('dock leaves exactly the 12-pixel strip visible and the page hears it', async () => {
    assert.equal(await invoke(today, 'dock_today_window'), null);
    const docked = await slidTo(app, (await todayWindow(app)).rootWidth - 12, 'the docked strip');
    assert.equal(docked.rootWidth - docked.x, 12);
    await waitFor(async () => {
      const last = await lastStateHeard();
      return last?.docked === true;
    }, { what: 'the docked state on the today page' });
    assert.deepEqual(await lastStateHeard(), { edge: 'right', docked: true, pinned: false });
    assert.deepEqual(await invoke(main, 'get_today_window_state'), { edge: 'right', docked: true, pinned: false });
  });

  test('expand brings a docked window back and answers true', async () => {
    assert.equal(await invoke(today, 'expand_today_window_if_docked'), true);
    await slidTo(app, (await todayWindow(app)).rootWidth - 380, 'the expanded window');
    await waitFor(async () => (await lastStateHeard())?.docked === false, {
      what: 'the expanded state on the today page',
    });
    assert.deepEqual(await lastStateHeard(), { edge: 'right', docked: false, pinned: false });
    assert.equal(await invoke(today, 'expand_today_window_if_docked'), false, 'not docked any more');
  });

  test('dragged near the left edge it snaps there at once, and dropped there it docks', async () => {
    assert.equal(await invoke(today, 'set_today_window_dragging', { dragging: true }), null);
    const { id } = await todayWindow(app);
    await run('xdotool', ['windowmove', id, '20', '300'], { env: { ...process.env, DISPLAY: app.environment.DISPLAY } });
    const snapped = await slidTo(app, 0, 'the preview snap to the left edge');
    assert.equal(snapped.y, 300);
    await waitFor(async () => (await lastStateHeard())?.edge === 'left', { what: 'the left edge on the today page' });

    assert.equal(await invoke(today, 'set_today_window_dragging', { dragging: false }), null);
    await slidTo(app, 12 - 380, 'the strip docked at the left edge');
    await waitFor(async () => (await lastStateHeard())?.docked === true, { what: 'the docked state' });
    assert.deepEqual(await lastStateHeard(), { edge: 'left', docked: true, pinned: false });
  });

  test('quitting during a slide with a delayed dock pending ends the process cleanly with exit code 0', async () => {
    assert.equal(await invoke(today, 'schedule_today_window_auto_hide'), null);
    // The open answers as soon as the slide has started; the quit follows at once.
    assert.equal(await invoke(main, 'open_today_window', { view: 'today' }), null);
    // The process may be gone before the evaluation answers.
    await main
      .evaluate(() => {
        window.__QUORVEL__.invoke('window_close');
      })
      .catch(() => {});
    assert.deepEqual(await app.exited, { code: 0, signal: null });
  });
});
