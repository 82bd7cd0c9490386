// Driving the app's own pages. The app's engine is older than Playwright's actionability checks
// expect, so input goes through the DOM, as a user's input events would.
import { waitFor } from './app.mjs';

/** Types `value` into the field and answers what the field then holds. */
export function typeInto(page, selector, value) {
  return page.evaluate(
    ([query, text]) => {
      const input = document.querySelector(query);
      input.focus();
      input.value = text;
      input.dispatchEvent(new Event('input', { bubbles: true }));
      return input.value;
    },
    [selector, value],
  );
}

export const click = (page, selector) => page.evaluate((query) => document.querySelector(query).click(), selector);

export const textOf = (page, selector) =>
  page.evaluate((query) => document.querySelector(query)?.textContent?.trim() ?? null, selector);

/**
 * Asks the sign-in view for a code and answers it once the service has logged it and the view has
 * taken the answer: the view clears the code field when the answer lands, so typing earlier is lost.
 */
export async function requestCode(page, service, phone, scene = 'login_register') {
  const earlier = service.loggedCodes(phone, scene).length;
  await click(page, '[data-action="send-code"]');
  const code = await waitFor(async () => service.loggedCodes(phone, scene)[earlier], { what: 'the new code in the service log' });
  await waitFor(async () => (await textOf(page, '[data-hint="phone"]'))?.startsWith('验证码已发送至'), {
    what: 'the view to take the sent code',
  });
  return code;
}

/** Signs `phone` in through the sign-in view with the code the service logged, and waits for home. */
export async function signInThroughView(page, service, phone) {
  await waitFor(() => page.evaluate(() => document.querySelector('[data-view="login"]') !== null), { what: 'the sign-in view' });
  await typeInto(page, 'input[name="phone"]', phone);
  await click(page, 'input[name="agreement"]');
  await typeInto(page, 'input[name="code"]', await requestCode(page, service, phone));
  await click(page, '[data-action="submit"]');
  await waitFor(() => page.evaluate(() => document.querySelector('[data-view="home"]') !== null), { what: 'the home view' });
}

/** Calls a native command from `page` and answers its result (a failure rejects). */
export const invoke = (page, command, args = {}) =>
  page.evaluate(([name, values]) => window.__QUORVEL__.invoke(name, values), [command, args]);
