// Start-up and memory of the app beside their floors, measured in one run:
// - the app and the emptiest Qt WebEngine program (bench/reference-webengine), started alternately:
//   process start to the first screen painted and interactive, and the summed PSS after start, on
//   a first start (fresh profile) and on later starts (the profile its previous run left), signed
//   out and, against the reference service, signed in (the home view);
// - the app with its main, today and reminder windows open beside the same three pages in
//   Chromium app windows: the summed PSS.
// Usage: node page/e2e/bench/startup.mjs [rounds] [window rounds]
import { existsSync } from 'node:fs';
import { readdir } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { createProfile, executable, launchApp, openTodayAndReminderWindows, removeProfile, waitFor } from '../harness/app.mjs';
import { startReferenceService } from '../harness/service.mjs';
import { openChromiumAppWindows, SAMPLE_REMINDER, serveWindows, WINDOWS } from './chromium-app-windows.mjs';
import { median, settle, treePss } from './process-memory.mjs';

const rounds = Number(process.argv[2] ?? 5);
const windowRounds = Number(process.argv[3] ?? 3);
const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const reference = path.join(repository, 'build/bench/reference-webengine/quorvel_reference_webengine');
const builtPage = path.join(repository, 'page/dist');
// Time for helper processes to settle before their memory is read.
const SETTLE_MS = 2000;

if (!existsSync(reference)) {
  console.error(`no reference program at ${reference}: cmake --build build --target quorvel_reference_webengine`);
  process.exit(1);
}

// The moment, in the page's clock (epoch milliseconds), of its first contentful paint, and of the
// first moment after it that the page ran a task of ours with its load finished: the screen is up
// and answers input. Read in the main window only, once it shows content.
async function firstScreen(program, startedAt) {
  const stamps = await waitFor(
    async () => {
      for (const context of program.browser.contexts()) {
        for (const page of context.pages()) {
          const found = await page
            .evaluate(() => {
              if ((window.__QUORVEL__?.label ?? 'main') !== 'main') return null;
              const paint = performance.getEntriesByName('first-contentful-paint')[0];
              const navigation = performance.getEntriesByType('navigation')[0];
              if (!paint || !navigation || navigation.loadEventEnd === 0) return null;
              return {
                painted: performance.timeOrigin + paint.startTime,
                interactive: performance.timeOrigin + Math.max(paint.startTime, navigation.loadEventEnd),
              };
            })
            .catch(() => null);
          if (found) return found;
        }
      }
      return null;
    },
    { interval: 10, what: 'the first screen', timeout: 60000 },
  );
  return { painted: stamps.painted - startedAt, interactive: stamps.interactive - startedAt };
}

// A start with a fresh profile (the first start on a machine) unless `profile` is given: a later
// start then finds the profile as the program's previous run left it.
async function measureStart(program, profile, env = {}, view = undefined) {
  const startedAt = Date.now();
  const running = await launchApp({ program, profile, env });
  try {
    const screen = await firstScreen(running, startedAt);
    // Not counted: only that the screen measured is the one meant.
    if (view) {
      const main = await running.page('main');
      const shown = () => main.evaluate((name) => document.querySelector(`[data-view="${name}"]`) !== null, view);
      await waitFor(shown, { what: `the ${view} view` });
    }
    await settle(SETTLE_MS);
    const memory = await treePss(running.pid);
    return { ...screen, pss: memory.mib, processes: memory.processes };
  } finally {
    await running.stop();
    if (!profile) await removeProfile(running.profile);
  }
}

// The app with the today and reminder windows opened through its own commands.
async function appWindowsPss() {
  const app = await launchApp();
  try {
    const main = await app.page('main');
    await waitFor(() => main.evaluate(() => document.querySelector('#app')?.childElementCount > 0), { what: 'main' });
    await openTodayAndReminderWindows(main, SAMPLE_REMINDER);
    for (const { label } of WINDOWS.slice(1)) {
      const page = await app.page(label);
      await waitFor(() => page.evaluate(() => document.querySelector('#app')?.childElementCount > 0), { what: label });
    }
    await settle(SETTLE_MS);
    return await treePss(app.pid);
  } finally {
    await app.stop();
    await removeProfile(app.profile);
  }
}

async function chromiumWindowsPss(origin) {
  const browser = await openChromiumAppWindows(origin);
  try {
    await settle(SETTLE_MS);
    return await treePss(browser.pid);
  } finally {
    await browser.stop();
  }
}

const figures = (values, unit, digits = 0) =>
  `median ${median(values).toFixed(digits)} ${unit} (min ${Math.min(...values).toFixed(digits)}, ` +
  `max ${Math.max(...values).toFixed(digits)})`;
const ratio = (app, floor) => (median(app) / median(floor)).toFixed(2);

// Alternates the two programs, swapping which goes first each round, so that load on the machine
// falls on both alike; answers the app's and the reference's figures.
async function alternately(profileOf = () => undefined, appEnv = {}, appView = undefined) {
  const figuresOf = new Map([
    [executable, []],
    [reference, []],
  ]);
  for (let round = 0; round < rounds; round += 1) {
    const order = round % 2 === 0 ? [executable, reference] : [reference, executable];
    for (const program of order) {
      const own = program === executable;
      figuresOf.get(program).push(await measureStart(program, profileOf(program), own ? appEnv : {}, own ? appView : undefined));
    }
  }
  return [figuresOf.get(executable), figuresOf.get(reference)];
}

const [app, floor] = await alternately();
// Without a GPU the app draws with Qt Quick's software scene graph; the reference, a default
// program, uses OpenGL (emulated on the processor). The reference is also started with the app's
// choice, so that the figures show what the page itself costs.
const gpuless = !(await readdir('/dev/dri').catch(() => [])).some((name) => name.startsWith('renderD'));
const floorSameBackend = [];
if (gpuless) {
  for (let round = 0; round < rounds; round += 1) floorSameBackend.push(await measureStart(reference, undefined, { QT_QUICK_BACKEND: 'software' }));
}
// Later starts: each program keeps one profile, made by a first start that is not counted.
const profiles = new Map([
  [executable, await createProfile()],
  [reference, await createProfile()],
]);
let appLater;
let floorLater;
try {
  for (const [program, profile] of profiles) await measureStart(program, profile);
  [appLater, floorLater] = await alternately((program) => profiles.get(program));
} finally {
  for (const profile of profiles.values()) await removeProfile(profile);
}
// Later starts signed in: the profile holds a session of the reference service, whose user has a
// day of tasks; the first screen is then the home view.
const service = await startReferenceService();
const serviceEnv = { QUORVEL_API_BASE_URL: service.apiBaseUrl, QUORVEL_ANALYTICS_URL: `${service.apiBaseUrl}/events` };
const signedInProfile = await createProfile();
const floorProfile = await createProfile();
let appSignedIn;
let floorSignedIn;
try {
  const { token, user } = await service.signIn('13900001111');
  const now = Math.floor(Date.now() / 1000);
  for (let index = 0; index < 20; index += 1) {
    await service.call('POST', '/todos', { token, body: { name: `任务 ${index}`, priority: 'medium', start_at: now + index * 1800, due_at: now + index * 1800 + 3600 } });
  }
  const setup = await launchApp({ profile: signedInProfile, env: serviceEnv });
  try {
    const main = await setup.page('main');
    await main.evaluate(({ token, user }) => {
      localStorage.setItem('quorvel-tandel.auth.token', token);
      localStorage.setItem('quorvel-tandel.auth', JSON.stringify({ token, user, requiresPhoneBinding: false }));
    }, { token, user });
  } finally {
    // The app's own quit writes local storage out.
    await setup.stop();
  }
  await measureStart(executable, signedInProfile, serviceEnv, 'home');
  await measureStart(reference, floorProfile);
  [appSignedIn, floorSignedIn] = await alternately(
    (program) => (program === executable ? signedInProfile : floorProfile),
    serviceEnv,
    'home',
  );
} finally {
  await removeProfile(signedInProfile);
  await removeProfile(floorProfile);
  await service.stop();
}

const pick = (list, key) => list.map((entry) => entry[key]);
console.log(`start-up over ${rounds} rounds, app and the emptiest Qt WebEngine window alternately:`);
for (const [key, what] of [
  ['painted', 'first screen painted'],
  ['interactive', 'first screen interactive'],
]) {
  console.log(`  ${what}, first start (fresh profile): app ${figures(pick(app, key), 'ms')}; reference ${figures(pick(floor, key), 'ms')}; ` +
    `app/reference ${ratio(pick(app, key), pick(floor, key))}`);
  console.log(`  ${what}, later start (the profile of the previous run): app ${figures(pick(appLater, key), 'ms')}; ` +
    `reference ${figures(pick(floorLater, key), 'ms')}; app/reference ${ratio(pick(appLater, key), pick(floorLater, key))}`);
  console.log(`  ${what}, later start signed in (home view): app ${figures(pick(appSignedIn, key), 'ms')}; ` +
    `reference ${figures(pick(floorSignedIn, key), 'ms')}; app/reference ${ratio(pick(appSignedIn, key), pick(floorSignedIn, key))}`);
  if (floorSameBackend.length > 0) {
    console.log(`  ${what}, first start, the reference with the app's software scene graph too: reference ` +
      `${figures(pick(floorSameBackend, key), 'ms')}; app/reference ${ratio(pick(app, key), pick(floorSameBackend, key))}`);
  }
}
console.log(`  memory after start (PSS, with web-engine helpers): app ${figures(pick(app, 'pss'), 'MiB', 1)} ` +
  `in ${median(pick(app, 'processes'))} processes; reference ${figures(pick(floor, 'pss'), 'MiB', 1)} ` +
  `in ${median(pick(floor, 'processes'))} processes; app/reference ${ratio(pick(app, 'pss'), pick(floor, 'pss'))}`);
if (floorSameBackend.length > 0) {
  console.log(`  memory after start, the reference with the app's software scene graph too: ` +
    `${figures(pick(floorSameBackend, 'pss'), 'MiB', 1)}; app/reference ${ratio(pick(app, 'pss'), pick(floorSameBackend, 'pss'))}`);
}

if (!existsSync(path.join(builtPage, 'index.html'))) {
  console.log('three windows: skipped, no built page in page/dist');
  process.exit(0);
}
const site = await serveWindows(builtPage);
const appWindows = [];
const chromiumWindows = [];
try {
  for (let round = 0; round < windowRounds; round += 1) {
    const appFirst = round % 2 === 0;
    if (appFirst) appWindows.push(await appWindowsPss());
    chromiumWindows.push(await chromiumWindowsPss(site.origin));
    if (!appFirst) appWindows.push(await appWindowsPss());
  }
} finally {
  await site.close();
}
console.log(`three windows (main, today, reminder) over ${windowRounds} rounds, PSS: ` +
  `app ${figures(pick(appWindows, 'mib'), 'MiB', 1)} in ${median(pick(appWindows, 'processes'))} processes; ` +
  `Chromium app mode ${figures(pick(chromiumWindows, 'mib'), 'MiB', 1)} in ` +
  `${median(pick(chromiumWindows, 'processes'))} processes; app/Chromium ` +
  `${ratio(pick(appWindows, 'mib'), pick(chromiumWindows, 'mib'))}`);
process.exit(0);
