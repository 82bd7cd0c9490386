// The board's calendar and gantt in a plain browser against the reference service, as a new user
// meets them: a meeting today 15:00-16:00, a three-day trip and five tasks on one day. The month
// shows the trip's pieces and "+2", the week puts the meeting on its 15:00 row and the trip in
// "跨天", the gantt's bars sit on their dates and open the task, and a board filter narrows the
// calendar. A weekly task shows on each of its weeks in the month.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { waitFor } from './harness/app.mjs';
import { signInThroughView } from './harness/app-input.mjs';
import { startBrowserSite } from './harness/browser-site.mjs';

const SCREENSHOTS = process.env.QUORVEL_BOARD_SCREENSHOTS;
const DAY = 86400;

const localSeconds = (date, hour, minute = 0) =>
  Math.floor(new Date(date.getFullYear(), date.getMonth(), date.getDate(), hour, minute).getTime() / 1000);
const plusDays = (date, days) => new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
const cellKey = (date) => `${date.getMonth() + 1}-${date.getDate()}`;

describe('the calendar and gantt of the task board in the browser', { timeout: 240000 }, () => {
  let running;
  let service;
  let site;
  let browser;

  before(async () => {
    running = await startBrowserSite();
    ({ service, site, browser } = running);
  });

  after(async () => {
    await running?.stop();
  });

  test('tasks sit where their times say in the month, the week and the gantt', async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1200, height: 800 });
    await page.goto(`${site.origin}/index.html#/`);
    await signInThroughView(page, service, '13912340181');
    const token = await page.evaluate(() => localStorage.getItem('quorvel-tandel.auth.token'));

    const today = new Date();
    const busyDay = plusDays(today, 4);
    const make = (name, start, due, extra = {}) => service.call('POST', '/todos', { token, body: { name, start_at: start, due_at: due, ...extra } });
    const meeting = await make('评审会', localSeconds(today, 15), localSeconds(today, 16));
    const trip = await make('出差上海', localSeconds(today, 10), localSeconds(plusDays(today, 2), 18));
    const weekday = today.getDay() === 0 ? 7 : today.getDay();
    const weekly = await make('周报', localSeconds(today, 11), localSeconds(today, 12), {
      repeat_rule: { repeat_type: 'weekly', repeat_rule: { interval: 1, weekdays: [weekday], ends: { type: 'never' } } },
    });
    const busy = [];
    for (let index = 0; index < 5; index += 1) {
      busy.push(await make(`准备材料 ${index + 1}`, localSeconds(busyDay, 9 + index), localSeconds(busyDay, 9 + index, 30), { priority: index === 0 ? 'high' : 'low' }));
    }

    await page.click('[data-action="open-task-board"]');
    await page.waitForSelector('[data-view="task-board"]');
    await page.click('[data-tab="calendar"]');
    await page.waitForSelector('[data-calendar-view="month"]');
    await page.waitForSelector(`[data-calendar-task-id="${meeting.id}"]`);

    // The month: the trip's pieces from today to two days later, the busy day's three and "+2".
    const piecesOfTrip = await page.$$eval(`[data-calendar-task-id="${trip.id}"]`, (entries) =>
      entries.map((entry) => `${entry.closest('[data-calendar-day]').getAttribute('data-calendar-day')}:${entry.getAttribute('data-piece')}`),
    );
    assert.deepEqual(piecesOfTrip, [`${cellKey(today)}:start`, `${cellKey(plusDays(today, 1))}:middle`, `${cellKey(plusDays(today, 2))}:end`]);
    // Within a week the trip keeps one row: its pieces sit at the same height in their days.
    const tripRows = await page.$$eval(`[data-calendar-task-id="${trip.id}"]`, (entries) =>
      entries.map((entry) => ({ week: Math.floor([...entry.closest('[data-calendar-day]').parentElement.children].indexOf(entry.closest('[data-calendar-day]')) / 7), top: entry.offsetTop })),
    );
    for (const piece of tripRows) assert.equal(piece.top, tripRows.find((other) => other.week === piece.week).top);
    // The weekly task on today and on the same weekday of every later week in the grid.
    const gridDays = await page.$$eval('[data-calendar-day]', (cells) => cells.map((cell) => cell.getAttribute('data-calendar-day')));
    const weeklyDays = [0, 7, 14, 21, 28, 35].map((days) => cellKey(plusDays(today, days))).filter((key) => gridDays.includes(key));
    await waitFor(async () => (await page.locator(`[data-calendar-task-id="${weekly.id}"]`).count()) === weeklyDays.length, { what: 'the weekly task on each of its weeks' });
    const weeklyShown = await page.$$eval(`[data-calendar-task-id="${weekly.id}"]`, (entries) => entries.map((entry) => entry.closest('[data-calendar-day]').getAttribute('data-calendar-day')));
    assert.deepEqual(weeklyShown, weeklyDays);
    const busyCell = `[data-calendar-day="${cellKey(busyDay)}"]`;
    assert.equal(await page.locator(`${busyCell} .month-entry`).count(), 3);
    assert.equal((await page.textContent(`${busyCell} [data-calendar-more]`)).trim(), '+2');
    await page.click(`${busyCell} [data-calendar-more]`);
    const more = page.locator('[role="dialog"][aria-label="还有 2 个任务"]');
    await more.waitFor();
    // The popover holds exactly the two the cell could not show: nothing is hidden twice or lost.
    const inCell = await page.locator(`${busyCell} .month-entry`).allTextContents();
    const inPopover = await more.locator('li').allTextContents();
    assert.equal(inPopover.length, 2);
    assert.deepEqual([...inCell, ...inPopover].map((text) => text.trim()).sort(), busy.map((task) => task.name).sort());
    if (SCREENSHOTS) await page.screenshot({ path: `${SCREENSHOTS}/calendar-month.png` });
    await page.mouse.click(1100, 790);

    // The week: the meeting's block on the 15:00 row, the trip in the 跨天 strip.
    await page.click('[data-calendar-mode-button="week"]');
    await page.waitForSelector('[data-calendar-view="week"]');
    const block = page.locator(`[data-calendar-block="${meeting.id}"]`);
    assert.equal(await block.getAttribute('data-block-top'), '900');
    // Measured in one go: the grid is still gliding towards the earliest block.
    const { offset, hourHeight } = await page.$eval(`[data-calendar-block="${meeting.id}"]`, (element) => {
      const grid = element.closest('[data-calendar-grid]').firstElementChild.getBoundingClientRect();
      return { offset: element.getBoundingClientRect().top - grid.top, hourHeight: grid.height / 24 };
    });
    assert.ok(Math.abs(offset - 15 * hourHeight) < 2, `the block sits on the 15:00 row (${offset} px from the grid's top)`);
    assert.match(await block.textContent(), /15:00 - 16:00/);
    assert.equal(await page.locator(`[data-calendar-strip] [data-calendar-task-id="${trip.id}"]`).count(), 1);
    if (SCREENSHOTS) {
      await page.waitForTimeout(1400);
      await page.screenshot({ path: `${SCREENSHOTS}/calendar-week.png` });
    }

    // The gantt: each bar sits on its dates in the month scale, and a click opens the task.
    await page.click('[data-tab="gantt"]');
    await page.waitForSelector(`[data-gantt-bar="${meeting.id}"]`);
    const monday = (date) => plusDays(date, -((date.getDay() + 6) % 7));
    const rangeStart = monday(plusDays(today, -42));
    const rangeEnd = plusDays(rangeStart, 91);
    const expectedLeft = (seconds) => Math.round(((seconds * 1000 - rangeStart.getTime()) / (rangeEnd.getTime() - rangeStart.getTime())) * 13 * 140 * 10) / 10;
    for (const task of [meeting, trip, busy[0]]) {
      const left = await page.$eval(`[data-gantt-bar="${task.id}"]`, (bar) => parseFloat(bar.style.left));
      assert.ok(Math.abs(left - expectedLeft(task.start_at)) < 0.2, `${task.name} starts at ${left} px, expected ${expectedLeft(task.start_at)}`);
    }
    assert.equal((await page.textContent(`[data-gantt-bar="${meeting.id}"] .gantt-bar__text`)).trim(), '1小时');
    assert.equal((await page.textContent(`[data-gantt-bar="${trip.id}"] .gantt-bar__text`)).trim(), '2天');
    const line = await page.$eval('[data-gantt-today-line]', (element) => parseFloat(element.style.left));
    const scrolled = await page.$eval('[data-gantt-timeline]', (element) => element.scrollLeft);
    assert.ok(Math.abs(scrolled - (line - 24)) < 2, `the timeline opens at the today line - 24 px (${scrolled}, line at ${line})`);
    if (SCREENSHOTS) {
      await page.waitForTimeout(600);
      await page.screenshot({ path: `${SCREENSHOTS}/board-gantt.png` });
    }
    await page.click(`[data-gantt-bar="${meeting.id}"]`);
    await page.waitForSelector('[data-editor="detail"]');
    assert.equal(await page.inputValue('[data-editor="detail"] [data-field="title"]'), '评审会');
    await page.click('[aria-label="关闭任务详情"]');

    // A board filter narrows the calendar: the status card "已完成" leaves the completed meeting.
    await service.call('POST', `/todos/${meeting.id}/complete`, { token });
    await page.click('[data-action="board-back"]');
    await page.click('[data-action="open-task-board"]');
    await page.click('[data-tab="calendar"]');
    const shownIds = () => page.$$eval('[data-calendar-task-id]', (entries) => [...new Set(entries.map((entry) => entry.getAttribute('data-calendar-task-id')))]);
    await waitFor(async () => (await shownIds()).length === 6, { what: "the month's shown entries" });
    await page.click('[data-status-card="已完成"]');
    await waitFor(async () => JSON.stringify(await shownIds()) === JSON.stringify([meeting.id]), { what: 'only the completed meeting' });

    await page.close();
  });
});
