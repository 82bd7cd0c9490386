import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';
import { AUTH_SESSION_KEY } from '../foundation/storage-keys';
import { MEMO_CACHE_EVENT, readCachedMemos, removeCachedMemos, upsertCachedMemo, upsertCachedMemos, type MemoCacheEvent } from './memo-cache';

let heard: MemoCacheEvent[] = [];
const listen = (event: Event) => heard.push((event as CustomEvent<MemoCacheEvent>).detail);

beforeEach(() => {
  localStorage.clear();
  heard = [];
  window.addEventListener(MEMO_CACHE_EVENT, listen);
});
afterEach(() => {
  window.removeEventListener(MEMO_CACHE_EVENT, listen);
  delete window.__QUORVEL__;
});

describe('the memo cache', () => {
  it('uses the anonymous bucket without a user and the encoded id with one', async () => {
    await upsertCachedMemo({ id: 'a', title: 'A' }, 'today-memo');
    expect(JSON.parse(localStorage.getItem('quorvel.memos.cache.v2.anonymous') ?? '[]')).toEqual([{ id: 'a', title: 'A' }]);
    localStorage.setItem(AUTH_SESSION_KEY, JSON.stringify({ user: { id: 'u 1' } }));
    expect(readCachedMemos()).toEqual([]);
    await upsertCachedMemo({ id: 'b' }, 'today-memo');
    expect(localStorage.getItem('quorvel.memos.cache.v2.u%201')).not.toBeNull();
  });

  it('inserts new memos at the front, replaces by id and removes, writing the change record', async () => {
    await upsertCachedMemos([{ id: 'a' }, { id: 'b' }], 'today-memo');
    await upsertCachedMemo({ id: 'a', title: 'new' }, 'home');
    expect(readCachedMemos()).toEqual([{ id: 'b' }, { id: 'a', title: 'new' }]);
    await removeCachedMemos(['b'], 'today-memo');
    expect(readCachedMemos().map((memo) => memo.id)).toEqual(['a']);
    const change = JSON.parse(localStorage.getItem('quorvel.memos.cache-event.v2.anonymous') ?? '{}');
    expect(change).toMatchObject({ type: 'batch', memos: [], deletedIds: ['b'], source: 'today-memo' });
    expect(typeof change.at).toBe('number');
  });

  it('reads a damaged cache as empty', () => {
    localStorage.setItem('quorvel.memos.cache.v2.anonymous', '{oops');
    expect(readCachedMemos()).toEqual([]);
    localStorage.setItem('quorvel.memos.cache.v2.anonymous', JSON.stringify([{ id: 'x' }, 'junk', { title: 'no id' }]));
    expect(readCachedMemos()).toEqual([{ id: 'x' }]);
  });

  it('announces natively to every window, and in this window only when that fails', async () => {
    const bridge = installFakeNativeBridge('today-floating');
    await upsertCachedMemo({ id: 'a' }, 'today-memo');
    expect(bridge.emitted(MEMO_CACHE_EVENT)).toEqual([{ type: 'upsert', memo: { id: 'a' }, memos: [], deletedIds: [], source: 'today-memo' }]);
    expect(heard).toEqual([]);
    delete window.__QUORVEL__;
    await upsertCachedMemo({ id: 'b' }, 'today-memo');
    expect(heard.map((event) => event.memo?.id)).toEqual(['b']);
  });
});
