// The today view on the real executable against the reference service: the today window shows the
// day from the service, completions in either window show in the other, a memo made in the today
// window reaches the main window, "帮我执行" hands the task to the main window, and after a press,
// pointer move and release made with xdotool the release reaches the page, so leaving the window
// docks it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { click, invoke, signInThroughView, textOf } from './harness/app-input.mjs';
import { removeProfile, waitFor } from './harness/app.mjs';
import { xdotool } from './harness/desktop.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';
import { placedWindowOfSize } from './harness/x11.mjs';

const DAY = 86400;
const todayStart = () => Math.floor((Date.now() / 1000 + 8 * 3600) / DAY) * DAY - 8 * 3600;

describe('the today view inside the app', { timeout: 300000 }, () => {
  const phone = '13912340022';
  let service;
  let token;
  let app;
  let main;
  let today;
  let task;

  before(async () => {
    service = await startReferenceService();
    ({ token } = await service.signIn(phone));
    const start = todayStart() + 10 * 3600;
    task = await service.call('POST', '/todos', { token, body: { name: '写周报', start_at: start, due_at: start + 3600 } });
    service.endCodeCooldown(phone);
    app = await launchAppAgainst(service);
    main = await app.page('main');
    await signInThroughView(main, service, phone);
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  const card = (key) => `[data-task-key="${key}"]`;
  /** How many commands named `command` the today page has sent since the transport was watched. */
  const sent = (command) => today.evaluate((name) => window.__sent.filter((message) => message.includes(`"${name}"`)).length, command);
  const pill = (page) => textOf(page, `${card(task.id)} .status-pill`);

  test('the today window shows the day from the service', async () => {
    await invoke(main, 'open_today_window', { view: 'today' });
    today = await app.page('today-floating');
    await waitFor(() => textOf(today, `${card(task.id)} .task-title`).then((text) => text === '写周报'), { what: 'the task in the today window' });
    assert.equal(await textOf(today, '[data-figure="total"]'), '1');
    assert.equal(await today.evaluate(() => document.title), 'Quorvel 今日任务');
  });

  test('a completion in either window shows in the other', async () => {
    await main.evaluate(() => (window.location.hash = '#/today-memo'));
    await waitFor(() => textOf(main, `${card(task.id)} .task-title`).then((text) => text === '写周报'), { what: 'the task in the main window' });

    await click(today, `${card(task.id)} button.check`);
    await waitFor(async () => (await pill(main)) === '已完成', { what: 'the completion in the main window' });
    assert.equal((await service.call('GET', `/todos/${task.id}`, { token })).completed, true);

    await click(main, `${card(task.id)} button.check`);
    await waitFor(async () => (await pill(today)) !== '已完成', { what: 'the reopened task in the today window' });
    await waitFor(async () => (await service.call('GET', `/todos/${task.id}`, { token })).completed === false, { what: 'the reopening on the service' });
  });

  test('a memo made in the today window appears in the main window', async () => {
    await click(today, 'button.switch');
    await waitFor(() => today.evaluate(() => document.querySelector('[data-mode="memo"]') !== null), { what: 'the memo mode' });
    await waitFor(() => today.evaluate(() => [...document.querySelectorAll('.footer button')].some((button) => button.textContent.includes('创建备忘'))), { what: 'the memo footer' });
    await today.evaluate(() => [...document.querySelectorAll('.footer button')].find((button) => button.textContent.includes('创建备忘')).click());
    const created = await waitFor(async () => (await service.call('GET', '/memos?page=1&page_size=100', { token })).items[0], { what: 'the memo on the service' });
    await click(main, 'button.switch');
    await waitFor(() => textOf(main, `[data-memo-id="${created.id}"] .title, [data-memo-id="${created.id}"] .title-input`).then((text) => text !== null), {
      what: 'the memo in the main window',
    });
    await click(today, 'button.switch');
    await click(main, 'button.switch');
  });

  test('"帮我执行" writes the request and brings the main window forward', async () => {
    // The bridge object is frozen; the commands it sends are seen on the web channel's transport.
    await today.evaluate(() => {
      window.__sent = [];
      const transport = window.qt.webChannelTransport;
      const send = transport.send.bind(transport);
      transport.send = (message) => {
        window.__sent.push(String(message));
        send(message);
      };
    });
    await waitFor(() => today.evaluate(() => document.querySelector('.next-actions .primary') !== null), { what: 'the next step of an open task' });
    await click(today, '.next-actions .primary');
    const request = await waitFor(() => main.evaluate(() => JSON.parse(localStorage.getItem('quorvel.dotodo.request.v1') ?? 'null')), { what: 'the request record' });
    assert.match(request.id, new RegExp(`^dotodo_today_${task.id}_\\d+$`));
    assert.equal(request.entry, 'today_task');
    assert.equal(request.task.title, '写周报');
    assert.ok(request.task.advice.length > 0);
    await waitFor(() => sent('focus_main_window'), { what: 'the main window brought forward' });
  });

  test('after a drag made with xdotool the release reaches the page, and leaving docks the window', async () => {
    const display = app.environment.DISPLAY;
    const placed = await waitFor(async () => placedWindowOfSize(await app.windows(), display, 380, 600), { what: 'the today window' });
    // The title row's empty middle: no control there, so a press may move the window.
    await xdotool(display, 'mousemove', String(placed.x + 120), String(placed.y + 22));
    await waitFor(async () => (await sent('cancel_today_window_auto_hide')) > 0, { what: 'the pointer entering' });
    await xdotool(display, 'mousedown', '1');
    await xdotool(display, 'mousemove', String(placed.x + 60), String(placed.y + 40));
    await xdotool(display, 'mouseup', '1');
    await waitFor(async () => (await sent('set_today_window_dragging')) >= 2, { what: 'the drag start and its release' });
    const { x: left } = await waitFor(async () => placedWindowOfSize(await app.windows(), display, 380, 600), { what: 'the window' });
    await xdotool(display, 'mousemove', String(Math.max(0, left - 200)), '5');
    const docked = await waitFor(
      async () => {
        const window = await placedWindowOfSize(await app.windows(), display, 380, 600);
        return window && window.rootWidth - window.x === 12 ? window : undefined;
      },
      { what: 'the docked strip' },
    );
    assert.equal(docked.rootWidth - docked.x, 12);
    assert.deepEqual(await invoke(main, 'get_today_window_state'), { edge: 'right', docked: true, pinned: false });
  });
});
