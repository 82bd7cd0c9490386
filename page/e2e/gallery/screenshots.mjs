// The gallery: starts the reference service with the demo accounts and the real app (under a
// private Xvfb when there is no display), signs the demo account in through the sign-in view,
// and saves a PNG of each view that exists into the folder given as the first argument.
// Usage: node page/e2e/gallery/screenshots.mjs docs/screenshots [view names, to take only those]
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { click, invoke, signInThroughView, typeInto } from '../harness/app-input.mjs';
import { removeProfile, waitFor } from '../harness/app.mjs';
import { launchAppAgainst, startReferenceService } from '../harness/service.mjs';
import { placedWindowOfSize } from '../harness/x11.mjs';
import { saveScreenRegion } from './screen-region.mjs';

const DEMO_PHONE = '13800000000';
// The demo data is laid out in this zone; the app shows its times in it.
const DEMO_ZONE = 'Asia/Shanghai';

/**
 * Waits until `selector` is on the page and no toast covers it (a view switch announces itself),
 * then gives fonts and transitions a moment to settle.
 */
async function shown(page, selector, what = selector) {
  await waitFor(() => page.evaluate((query) => document.querySelector(query) !== null, selector), { what });
  await waitFor(() => page.evaluate(() => document.querySelector('.toast') === null), { timeout: 10000, what: 'the toasts to go' });
  await page.evaluate(() => document.fonts?.ready);
  await new Promise((resolve) => setTimeout(resolve, 800));
  return page;
}

// One line per view, in the order a newcomer meets them; each answers the page to photograph.
// Add a view by adding its line (the session holds the app, the service, the main page and the token).
const views = [
  ['sign-in', (session) => signInReady(session)],
  ['home', (session) => signedIn(session).then(() => shown(session.main, '[data-view="home"]'))],
  ['friends', (session) => signedIn(session).then(() => click(session.main, '[data-action="open-friends"]')).then(() => shown(session.main, '[data-view="friends"] [data-friend]', 'the friends drawer'))],
  ['board-list', (session) => board(session, 'list')],
  ['board-kanban', (session) => board(session, 'board')],
  ['board-calendar-month', (session) => calendar(session, 'month')],
  ['board-calendar-week', (session) => calendar(session, 'week')],
  ['board-gantt', (session) => gantt(session)],
  ['task-detail', (session) => taskDetail(session)],
  ['share-task', (session) => shareTask(session)],
  ['board-time-editor', (session) => timeEditor(session)],
  ['custom-repeat-monthly', (session) => customRepeatMonthly(session)],
  ['today-window', (session) => todayWindow(session)],
  ['memo-list', (session) => memoList(session)],
  ['today-docked', (session) => todayDocked(session)],
  ['reminder-popup', (session) => reminderPopup(session)],
  ['settings', (session) => settingsView(session)],
  // The update dialogs stay open over the main window, so they come last.
  ['update-offer', (session) => updateOffer(session)],
  ['update-log', (session) => updateLog(session)],
];

async function signInReady({ main }) {
  await shown(main, '[data-view="login"]', 'the sign-in view');
  await typeInto(main, 'input[name="phone"]', DEMO_PHONE);
  await click(main, 'input[name="agreement"]');
  return main;
}

async function signedIn(session) {
  if (session.token) return;
  // The sign-in picture left a filled form behind; signing in starts from a fresh one.
  await session.main.evaluate(() => location.reload());
  await signInThroughView(session.main, session.service, DEMO_PHONE);
  session.token = await session.main.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));
}

/** The task board of the main window in one of its views ("list", "board" for the kanban, ...). */
async function board(session, view) {
  await signedIn(session);
  const { main } = session;
  if (!(await main.evaluate(() => document.querySelector('[data-view="task-board"]') !== null))) {
    await click(main, '[data-action="open-task-board"]');
  }
  await waitFor(() => main.evaluate((tab) => document.querySelector(`[data-tab="${tab}"]`) !== null, view), { what: 'the board tabs' });
  await click(main, `[data-tab="${view}"]`);
  await shown(main, `[data-view="task-board"][data-board-view="${view}"] [data-board-task-id]`, `the board's ${view} view with its tasks`);
  return main;
}

/** The detail editor of a kanban card, one with subtasks when the demo has one. */
async function taskDetail(session) {
  const main = await board(session, 'board');
  await main.evaluate(() => {
    const cards = [...document.querySelectorAll('.kanban-card')];
    const card = cards.find((candidate) => candidate.querySelector('.kanban-card__progress')) ?? cards[0];
    card.querySelector('.kanban-card__times, .kanban-card__head').click();
  });
  await shown(main, '[data-editor="detail"] [data-field="title"]', 'the task detail editor');
  return main;
}

/** The share dialog of a task, opened from its context menu in the list, with its invitation link made. */
async function shareTask(session) {
  const { main } = session;
  await main.evaluate(() => document.querySelector('[data-editor="detail"] .detail__close')?.click());
  await board(session, 'list');
  await main.evaluate(() => {
    const row = document.querySelector('[data-board-task-id]');
    const box = row.getBoundingClientRect();
    row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: box.left + 120, clientY: box.top + box.height / 2 }));
  });
  await waitFor(() => main.evaluate(() => document.querySelector('[data-action="share"]') !== null), { what: 'the task menu' });
  await click(main, '[data-action="share"]');
  return shown(main, '[data-field="share-link"]', 'the share dialog with its link');
}

/** The time editor of the first task's due cell in the list. */
async function timeEditor(session) {
  const { main } = session;
  await main.evaluate(() => document.querySelector('[data-editor="detail"] .detail__close')?.click());
  await board(session, 'list');
  await click(main, '[data-board-task-id] [data-field="due"] button');
  return shown(main, '[data-editor-type="time"] [data-date]', 'the time editor');
}

/** A new task's repeat set to monthly on the last Friday, in the custom repeat dialog. */
async function customRepeatMonthly(session) {
  const { main } = session;
  await main.evaluate(() => document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true })));
  await click(main, '[data-action="toolbar-create-task"]');
  await waitFor(() => main.evaluate(() => document.querySelector('[data-editor="detail"] [data-field="repeat"]') !== null), { what: 'the new task editor' });
  await click(main, '[data-editor="detail"] [data-field="repeat"]');
  await waitFor(() => main.evaluate(() => document.querySelector('.repeat-picker [data-repeat="monthly"]') !== null), { what: 'the repeat picker' });
  await click(main, '.repeat-picker [data-repeat="monthly"]');
  await waitFor(() => main.evaluate(() => document.querySelector('[aria-label="设置每月循环"] [role="tab"]') !== null), { what: 'the custom repeat dialog' });
  await main.evaluate(() => {
    const dialog = document.querySelector('[aria-label="设置每月循环"]');
    [...dialog.querySelectorAll('[role="tab"]')].find((tab) => tab.textContent.includes('按星期')).click();
  });
  await waitFor(() => main.evaluate(() => document.querySelector('[aria-label="设置每月循环"] select[aria-label="星期"]') !== null), { what: 'the weekday choosers' });
  await main.evaluate(() => {
    const choose = (label, value) => {
      const select = document.querySelector(`[aria-label="设置每月循环"] select[aria-label="${label}"]`);
      select.value = value;
      select.dispatchEvent(new Event('change', { bubbles: true }));
    };
    choose('第几个', 'last');
    choose('星期', '5');
  });
  return shown(main, '[aria-label="设置每月循环"]', 'the custom repeat dialog');
}

/** The board's calendar in month or week mode, with its entries drawn. */
async function calendar(session, mode) {
  await signedIn(session);
  const { main } = session;
  await openBoard(session);
  await click(main, '[data-tab="calendar"]');
  await shown(main, '[data-calendar-view]', 'the calendar');
  await click(main, `[data-calendar-mode-button="${mode}"]`);
  // The week glides to its earliest task first.
  return shown(main, `[data-calendar-view="${mode}"] [data-calendar-task-id]`, `the calendar's ${mode} with its tasks`);
}

async function gantt(session) {
  await signedIn(session);
  const { main } = session;
  await openBoard(session);
  await click(main, '[data-tab="gantt"]');
  return shown(main, '[data-board-view="gantt"] [data-gantt-bar]', "the gantt's bars");
}

async function openBoard({ main }) {
  if (!(await main.evaluate(() => document.querySelector('[data-view="task-board"]') !== null))) {
    await click(main, '[data-action="open-task-board"]');
  }
  await waitFor(() => main.evaluate(() => document.querySelector('[data-tab="calendar"]') !== null), { what: 'the board tabs' });
}

async function todayWindow(session) {
  await signedIn(session);
  await invoke(session.main, 'open_today_window', { view: 'today' });
  const today = await session.app.page('today-floating');
  return shown(today, '[data-view="today"]', 'the today view');
}

/** The today window switched to its memo list. */
async function memoList(session) {
  const today = await todayWindow(session);
  if (!(await today.evaluate(() => document.querySelector('[data-view="today"][data-mode="memo"]') !== null))) {
    await today.evaluate(() => document.querySelector('[data-view="today"] .top-bar .switch').click());
  }
  return shown(today, '[data-view="today"][data-mode="memo"] [data-memo-id]', 'the memo cards');
}

/**
 * The today window docked at the right edge of the screen: a strip no page can picture of itself,
 * so the screen around it is taken from the X server.
 */
async function todayDocked(session) {
  const today = await todayWindow(session);
  const display = session.app.environment.DISPLAY;
  // The demo account's overdue reminders pop up at the top right, over the strip.
  await invoke(session.main, 'hide_reminder_window').catch(() => undefined);
  await invoke(today, 'dock_today_window');
  const docked = await waitFor(async () => {
    const window = await placedWindowOfSize(await session.app.windows(), display, 380, 600);
    return window?.mapState === 'IsViewable' && window.x === window.rootWidth - 12 ? window : undefined;
  }, { what: 'the docked strip' });
  await new Promise((resolve) => setTimeout(resolve, 800));
  const region = { x: docked.rootWidth - 640, y: docked.y - 60, width: 640, height: 720 };
  return { screenshot: ({ path: file }) => saveScreenRegion(display, region, file) };
}

async function reminderPopup(session) {
  await signedIn(session);
  // A to-do that starts in a few seconds: the main window syncs it to the native scheduler, which pops it up.
  const startAt = Math.floor(Date.now() / 1000) + 6;
  await session.service.call('POST', '/todos', {
    token: session.token,
    body: { name: '给客户回电话确认合同细节', priority: 'high', start_at: startAt, due_at: startAt + 1800, description: '合同第 4 条的付款节点需要再确认。' },
  });
  await session.main.evaluate(() => window.dispatchEvent(new Event('online')));
  const popup = await session.app.page('task-reminder');
  await waitFor(() => popup.evaluate(() => document.querySelectorAll('[data-card-id]').length > 0), {
    timeout: 60000,
    what: 'a card in the reminder pop-up',
  });
  return shown(popup, '[data-view="reminder"]', 'the reminder view');
}

const SAMPLE_UPDATE_NOTES = '- 日历显示农历、节气和法定节假日\n- “工作日”循环按法定节假日和调休安排\n- 修复电脑唤醒后提醒重复弹出的问题';

/** The offer "检查更新" raises when it finds a release; the main window's dialog host shows it. */
async function updateOffer(session) {
  await signedIn(session);
  await session.main.evaluate((notes) => {
    const detail = { reason: 'manual', currentVersion: '0.3.1', version: '0.3.2', notes };
    window.dispatchEvent(new CustomEvent('quorvel:manual-update-available', { detail }));
  }, SAMPLE_UPDATE_NOTES);
  return shown(session.main, '[role="dialog"][aria-label="发现新版本"]', 'the update offer');
}

/** The update log the first start of an installed version shows once. */
async function updateLog(session) {
  const version = await invoke(session.main, 'app:version');
  await session.main.evaluate(([marker]) => {
    localStorage.setItem('quorvel.update-log.marker.v1', JSON.stringify(marker));
    location.reload();
  }, [{ version, notes: SAMPLE_UPDATE_NOTES, installedAt: Date.now(), shown: false }]);
  return shown(session.main, `[role="dialog"][aria-label="v${version} 更新日志"]`, 'the update log');
}

async function main() {
  const folder = path.resolve(process.argv[2] ?? 'docs/screenshots');
  await mkdir(folder, { recursive: true });
  const service = await startReferenceService({ env: { QUORVEL_DEMO: '1' } });
  let app;
  try {
    app = await launchAppAgainst(service, { env: { TZ: DEMO_ZONE } });
    const session = { app, service, main: await app.page('main'), token: null };
    const only = process.argv.slice(3);
    for (const [name, show] of views.filter(([name]) => only.length === 0 || only.includes(name))) {
      const page = await show(session);
      const file = path.join(folder, `${name}.png`);
      await page.screenshot({ path: file });
      console.log(`[screenshots] ${name}: ${path.relative(process.cwd(), file)}`);
    }
  } finally {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service.stop();
  }
}

main().then(
  () => process.exit(0),
  (error) => {
    console.error(`[screenshots] failed: ${error.stack ?? error}`);
    process.exit(1);
  },
);

/** The settings view of the main window, its sections filled from the service. */
async function settingsView(session) {
  await signedIn(session);
  await session.main.evaluate(() => (location.hash = '#/settings'));
  return shown(session.main, '[data-view="settings"] [data-section="about"]', 'the settings view');
}
