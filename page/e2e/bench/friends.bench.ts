// Figures for friends and invitation links, printed, never asserted:
// - loadAll of 1,000 friends and 200 requests from the local reference service (the store's own
//   path: groups, ten pages of friends and both request lists in parallel);
// - filtering the drawer's 1,000 friend rows, once per keystroke of a search;
// - resolving and confirming task invitation links, p50 and p99 over 200 links.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { createPinia, setActivePinia } from 'pinia';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { resolveActionLink, confirmActionLink } from '../../account/action-links/action-link-api';
import { listAllFriends } from '../../account/friends/friend-api';
import { friendRow, friendSections, groupNames } from '../../account/friends/friend-rows';
import { useFriendStore } from '../../account/friends/friend-store';
import { useAuthStore } from '../../foundation/auth-store';
import { AUTH_TOKEN_KEY } from '../../foundation/storage-keys';
import { startReferenceService, type ReferenceService } from '../harness/service.mjs';

const FRIENDS = 1000;
const REQUESTS = 200;
const LINKS = 200;

function percentile(values: number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] ?? Number.NaN;
}
const figure = (name: string, values: number[], target: string) =>
  console.log(
    `[bench] ${name}: median ${percentile(values, 0.5).toFixed(2)} ms, p99 ${percentile(values, 0.99).toFixed(2)} ms, max ${Math.max(...values).toFixed(2)} ms (${values.length} runs; target ${target})`,
  );

function signInAs(token: string, userId: string): void {
  localStorage.setItem(AUTH_TOKEN_KEY, token);
  setActivePinia(createPinia());
  const auth = useAuthStore();
  auth.setToken(token);
  auth.setUser({ id: userId });
}

/** Writes the friends and requests straight into the service's SQLite file (in a plain Node process). */
function seed(service: ReferenceService, userId: string): void {
  const folder = (service as unknown as { folder: string }).folder;
  // Run from the page folder, as scripts/bench does.
  const script = path.join(process.cwd(), 'e2e/bench/seed-friends.mjs');
  execFileSync(process.execPath, [script, path.join(folder, 'quorvel.sqlite'), userId, String(FRIENDS), String(REQUESTS)]);
}

// The request layer logs every request and answer; passed through the test runner's console that
// costs more than a loopback request and buries the figures, so the bench drops those lines.
const consoleInfo = console.info;

describe('friends and invitation links', () => {
  let service: ReferenceService;
  beforeAll(async () => {
    console.info = (...args: unknown[]) => {
      if (args[0] !== '[api-request]') consoleInfo(...args);
    };
    service = await startReferenceService();
    (window as unknown as { __QUORVEL_SETTINGS__: unknown }).__QUORVEL_SETTINGS__ = { apiBaseUrl: service.apiBaseUrl };
  });
  afterAll(async () => {
    console.info = consoleInfo;
    await service?.stop();
  });

  it('loadAll and the drawer search with 1,000 friends', async () => {
    const me = await service.signIn('13912340251');
    seed(service, me.user.id);
    signInAs(me.token, me.user.id);
    const store = useFriendStore();
    await store.loadAll();
    if (store.friends.length !== FRIENDS || store.incomingRequests.length + store.outgoingRequests.length !== REQUESTS) {
      throw new Error(`seeded ${store.friends.length} friends and ${store.incomingRequests.length + store.outgoingRequests.length} requests`);
    }
    const loads: number[] = [];
    for (let run = 0; run < 15; run += 1) {
      const started = performance.now();
      await store.loadAll();
      loads.push(performance.now() - started);
    }
    figure('loadAll, 1,000 friends and 200 requests on loopback', loads, 'under 500 ms');
    const friendPages: number[] = [];
    for (let run = 0; run < 5; run += 1) {
      const started = performance.now();
      await listAllFriends();
      friendPages.push(performance.now() - started);
    }
    figure('of which the ten pages of friends, one after the other', friendPages, 'none');

    const rows = store.friends.map((friend) => friendRow(friend, store.friendGroupNameById));
    const names = groupNames(store.groups, rows);
    const keystrokes: number[] = [];
    for (const keyword of ['用', '用户', '用户9', '用户99', '备', '备注1', 'bench-user-5', 'X', '']) {
      for (let repeat = 0; repeat < 20; repeat += 1) {
        const started = performance.now();
        friendSections(names, rows, keyword);
        keystrokes.push(performance.now() - started);
      }
    }
    figure('filtering 1,000 friend rows per keystroke', keystrokes, 'under 10 ms');
  });

  it('resolving and confirming task invitation links', async () => {
    const owner = await service.signIn('13912340252');
    const guest = await service.signIn('13912340253');
    const tokens: string[] = [];
    for (let index = 0; index < LINKS; index += 1) {
      const todo = await service.call('POST', '/todos', { token: owner.token, body: { name: `协作任务 ${index}` } });
      const link = await service.call('POST', '/action-links', { token: owner.token, body: { kind: 'todo_join', todo_id: todo.id } });
      tokens.push(String(link.url).replace('quorvel://action-link/', ''));
    }
    signInAs(guest.token, guest.user.id);
    const resolves: number[] = [];
    const confirms: number[] = [];
    for (const token of tokens) {
      let started = performance.now();
      await resolveActionLink(token);
      resolves.push(performance.now() - started);
      started = performance.now();
      await confirmActionLink(token, {});
      confirms.push(performance.now() - started);
    }
    figure('resolve an invitation link', resolves, 'p99 under 20 ms');
    figure('confirm an invitation link', confirms, 'p99 under 20 ms');
  });
});
