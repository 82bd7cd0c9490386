// Sign-in inside the real executable (phone code, and WeChat through the frame of the app:// page),
// with a screenshot of the sign-in view for a look by eye.
import assert from 'node:assert/strict';
import { mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { removeProfile, waitFor } from './harness/app.mjs';
import { launchAppAgainst, startReferenceService } from './harness/service.mjs';
import { click, requestCode, textOf, typeInto } from './harness/app-input.mjs';

const outputFolder = process.env.QUORVEL_TEST_OUTPUT ?? path.join(tmpdir(), 'quorvel-test-output');

describe('signing in inside the app', { timeout: 180000 }, () => {
  let service;
  let app;
  let main;

  before(async () => {
    service = await startReferenceService();
    app = await launchAppAgainst(service);
    main = await app.page('main');
  });

  after(async () => {
    await app?.stop();
    if (app) await removeProfile(app.profile);
    await service?.stop();
  });

  test('a phone and the code from the service log sign in and land on "/"', async () => {
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view="login"]') !== null), { what: 'the sign-in view' });
    const phone = '13912340003';
    assert.equal(await typeInto(main, 'input[name="phone"]', phone), '139 1234 0003');
    await click(main, 'input[name="agreement"]');
    await mkdir(outputFolder, { recursive: true });
    const screenshot = path.join(outputFolder, 'sign-in-view.png');
    await main.screenshot({ path: screenshot });
    console.log(`sign-in view screenshot: ${screenshot}`);

    const code = await requestCode(main, service, phone);
    assert.equal(await textOf(main, '[data-hint="phone"]'), '验证码已发送至 139****0003');
    await typeInto(main, 'input[name="code"]', code);
    await click(main, '[data-action="submit"]');
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view="home"]') !== null), { what: 'the home view' });
    assert.match(main.url(), /#\/$/);
  });

  test('a WeChat login approved in the app\'s frame asks for a phone, and binding it lands on "/"', async () => {
    // Start signed out: a reload after clearing the storage drops the earlier test's session.
    await main.evaluate(() => {
      localStorage.clear();
      location.reload();
    });
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view="login"]') !== null), { what: 'the sign-in view' });
    await click(main, 'input[name="agreement"]');
    await click(main, '[data-action="wechat"]');
    // The service's development authorisation page must load inside the app:// page's frame.
    const frame = await waitFor(
      async () => {
        const candidate = main.frames().find((each) => each.url().includes('/wechat/dev-authorize/'));
        return candidate && (await candidate.evaluate(() => document.querySelector('button.approve') !== null)) ? candidate : undefined;
      },
      { what: 'the authorisation page in the frame' },
    );
    await frame.evaluate(() => document.querySelector('button.approve').click());
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view="login"][data-mode="binding"]') !== null), {
      what: 'the binding screen',
    });

    const phone = '13912340013';
    await typeInto(main, 'input[name="phone"]', phone);
    const code = await requestCode(main, service, phone, 'change_phone');
    await typeInto(main, 'input[name="code"]', code);
    await click(main, '[data-action="submit"]');
    await waitFor(() => main.evaluate(() => document.querySelector('[data-view="home"]') !== null), { what: 'the home view' });
    assert.match(main.url(), /#\/$/);
  });
});
