// The task board on the real executable: a kanban card dragged to another column with the mouse
// (real pointer input through the X server) lands in that group on the service.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { click, signInThroughView } from './harness/app-input.mjs';
import { removeProfile, waitFor } from './harness/app.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';
import { placedWindowOfSize } from './harness/x11.mjs';

const run = promisify(execFile);

describe('the task board inside the app', { timeout: 180000 }, () => {
  const phone = '13912340171';
  let service;
  let app;
  let main;
  let token;
  let groups;
  let card;

  before(async () => {
    service = await startReferenceService();
    ({ token } = await service.signIn(phone));
    const work = await service.call('POST', '/todo-groups', { token, body: { name: '工作' } });
    const life = await service.call('POST', '/todo-groups', { token, body: { name: '生活' } });
    groups = { work, life };
    card = await service.call('POST', '/todos', { token, body: { name: '整理发票', group_id: work.id } });
    await service.call('POST', '/todos', { token, body: { name: '买菜', group_id: life.id } });
    service.endCodeCooldown(phone);
    app = await launchAppAgainst(service);
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  const xdotool = (...args) => run('xdotool', args.map(String), { env: { ...process.env, DISPLAY: app.environment.DISPLAY } });
  const centreOf = (selector) =>
    main.evaluate((query) => {
      const rect = document.querySelector(query).getBoundingClientRect();
      return { x: rect.left + rect.width / 2, y: rect.top + Math.min(rect.height / 2, 20) };
    }, selector);

  test('a card dragged with the mouse to another column moves to that group', async () => {
    await signInThroughView(main, service, phone);
    await click(main, '[data-action="open-task-board"]');
    await waitFor(() => main.evaluate(() => document.querySelector('[data-tab="board"]') !== null), { what: 'the board' });
    await click(main, '[data-tab="board"]');
    await waitFor(() => main.evaluate((id) => document.querySelector(`.kanban-view [data-board-task-id="${id}"]`) !== null, card.id), {
      what: 'the card in the kanban',
    });

    const window = await waitFor(async () => placedWindowOfSize(await app.windows(), app.environment.DISPLAY, 1200, 800), {
      what: 'the main window on screen',
    });
    const from = await centreOf(`[data-board-task-id="${card.id}"] .kanban-card__title`);
    const to = await centreOf('[data-board-group="生活"] .kanban-column__body');
    const screen = (point) => [Math.round(window.x + point.x), Math.round(window.y + point.y)];

    await main.evaluate(() => {
      window.__pointer = [];
      for (const type of ['pointerdown', 'pointermove', 'pointerup', 'mousedown']) {
        window.addEventListener(type, (event) => window.__pointer.push(`${type}@${event.clientX},${event.clientY}`), true);
      }
    });
    await xdotool('mousemove', '--sync', ...screen(from));
    await xdotool('mousedown', 1);
    for (let step = 1; step <= 10; step += 1) {
      const point = { x: from.x + ((to.x - from.x) * step) / 10, y: from.y + ((to.y + 60 - from.y) * step) / 10 };
      await xdotool('mousemove', '--sync', ...screen(point));
    }
    await xdotool('mouseup', 1);

    await waitFor(
      () => main.evaluate((id) => document.querySelector(`[data-board-group="生活"] [data-board-task-id="${id}"]`) !== null, card.id),
      { what: 'the card in the 生活 column' },
    ).catch(async (error) => {
      const toasts = await main.evaluate(() => [...document.querySelectorAll('.toast__message')].map((toast) => toast.textContent));
      const pointer = await main.evaluate(() => window.__pointer.slice(0, 6).concat(window.__pointer.slice(-3)));
      throw new Error(`${error.message}; window ${JSON.stringify(window)}, from ${JSON.stringify(from)}, toasts ${JSON.stringify(toasts)}, pointer ${JSON.stringify(pointer)}`);
    });
    const moved = await waitFor(
      async () => {
        const todo = await service.call('GET', `/todos/${card.id}`, { token });
        return todo.group_id === groups.life.id ? todo : undefined;
      },
      { what: 'the service to hold the card in 生活' },
    );
    assert.equal(moved.group_id, groups.life.id);
  });
});
