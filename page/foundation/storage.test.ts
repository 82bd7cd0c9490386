import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getDeviceId } from './device-id';
import { getToken, readJson, setToken, writeJson } from './storage';
import {
  localSettingsKey,
  memoCacheEventKey,
  memoCacheKey,
  taskBoardPreferencesKey,
  todoCacheKey,
  workspaceSnapshotKey,
} from './storage-keys';

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe('JSON helpers', () => {
  it.each([
    ['absent', null],
    ['empty', ''],
    ['damaged', '{"token": '],
  ])('reads an %s value as the fallback', (_case, stored) => {
    if (stored !== null) localStorage.setItem('k', stored);
    expect(readJson('k', { fallback: true })).toEqual({ fallback: true });
  });

  it('reads the fallback when the storage itself fails', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    expect(readJson('k', 7)).toBe(7);
  });

  it('round-trips a value', () => {
    writeJson('k', { a: [1, 'x'] });
    expect(readJson('k', null)).toEqual({ a: [1, 'x'] });
  });

  it('swallows a full storage and a value that cannot be serialised', () => {
    const circular: Record<string, unknown> = {};
    circular.self = circular;
    expect(() => writeJson('k', circular)).not.toThrow();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => writeJson('k', 1)).not.toThrow();
  });
});

describe('token helpers', () => {
  it('stores the raw token and removes it for empty values', () => {
    setToken('abc');
    expect(localStorage.getItem('quorvel-tandel.auth.token')).toBe('abc');
    expect(getToken()).toBe('abc');
    setToken('');
    expect(getToken()).toBeNull();
    setToken('abc');
    setToken(null);
    expect(localStorage.getItem('quorvel-tandel.auth.token')).toBeNull();
  });
});

describe('device identifier', () => {
  it('is a version-4 UUID made once and kept, also after sign-out', () => {
    const first = getDeviceId();
    expect(first).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    setToken('t');
    setToken(null);
    expect(getDeviceId()).toBe(first);
    expect(localStorage.getItem('quorvel_device_id')).toBe(first);
  });
});

describe('per-user keys', () => {
  it.each([
    ['user-1', 'quorvel-tandel.todo-cache.v2.user-1', 'quorvel.memos.cache.v2.user-1'],
    ['  a/b c ', 'quorvel-tandel.todo-cache.v2.a%2Fb%20c', 'quorvel.memos.cache.v2.a%2Fb%20c'],
  ])('encode the trimmed user id %j', (userId, todoKey, memoKey) => {
    expect(todoCacheKey(userId)).toBe(todoKey);
    expect(memoCacheKey(userId)).toBe(memoKey);
  });

  it.each([null, undefined, '', '   '])('without a user id (%j) only the memo keys exist, as "anonymous"', (userId) => {
    expect(memoCacheKey(userId)).toBe('quorvel.memos.cache.v2.anonymous');
    expect(memoCacheEventKey(userId)).toBe('quorvel.memos.cache-event.v2.anonymous');
    expect(todoCacheKey(userId)).toBeNull();
    expect(workspaceSnapshotKey(userId)).toBeNull();
    expect(localSettingsKey(userId)).toBeNull();
    expect(taskBoardPreferencesKey(userId)).toBeNull();
  });

  it('join the other per-user keys with their own separators', () => {
    expect(workspaceSnapshotKey('u 1')).toBe('quorvel-tandel.workspace.remote-v3.u%201');
    expect(localSettingsKey('u 1')).toBe('quorvel.settings.local.v1:u%201');
    expect(memoCacheEventKey('u1')).toBe('quorvel.memos.cache-event.v2.u1');
    expect(taskBoardPreferencesKey(' u1 ')).toBe('quorvel:task-board-preferences:v1:u1');
  });
});
