// The per-user memo cache in local storage ("anonymous" without a user), its change record and
// its change event. Other windows follow it through the native event or the storage change.
import { emitToAllWindows } from '../foundation/native-bridge';
import { readJson, writeJson } from '../foundation/storage';
import { memoCacheEventKey, memoCacheKey } from '../foundation/storage-keys';
import { currentSessionUserId } from '../tasks/todo-cache';
import type { ServiceMemo } from './memo-record';

export const MEMO_CACHE_EVENT = 'memo:cache-updated';

export type MemoCacheSource = 'today-memo' | 'home';

export interface MemoCacheEvent {
  type: 'upsert' | 'batch';
  memo?: ServiceMemo;
  memos: ServiceMemo[];
  deletedIds: string[];
  source: MemoCacheSource | string;
}

export interface MemoCacheChangeRecord extends MemoCacheEvent {
  /** Milliseconds. */
  at: number;
}

export function isServiceMemo(value: unknown): value is ServiceMemo {
  const record = value as ServiceMemo | null;
  return record !== null && typeof record === 'object' && typeof record.id === 'string' && record.id !== '';
}

export function currentMemoCacheKey(): string {
  return memoCacheKey(currentSessionUserId());
}

export function currentMemoCacheEventKey(): string {
  return memoCacheEventKey(currentSessionUserId());
}

export function readCachedMemos(): ServiceMemo[] {
  const stored = readJson<unknown>(currentMemoCacheKey(), []);
  return Array.isArray(stored) ? stored.filter(isServiceMemo) : [];
}

function writeCachedMemos(memos: readonly ServiceMemo[]): void {
  writeJson(currentMemoCacheKey(), memos);
}

/** Writes the change record, then tells every window; only when that fails is this window told directly. */
export async function announceMemoCacheChange(event: MemoCacheEvent, nowMs = Date.now()): Promise<void> {
  writeJson(currentMemoCacheEventKey(), { ...event, at: nowMs });
  try {
    await emitToAllWindows(MEMO_CACHE_EVENT, event);
  } catch {
    window.dispatchEvent(new CustomEvent<MemoCacheEvent>(MEMO_CACHE_EVENT, { detail: event }));
  }
}

function upsertInto(list: readonly ServiceMemo[], memos: readonly ServiceMemo[]): ServiceMemo[] {
  const next = [...list];
  for (const memo of memos) {
    const index = next.findIndex((cached) => cached.id === memo.id);
    if (index >= 0) next[index] = memo;
    else next.unshift(memo);
  }
  return next;
}

export function upsertCachedMemo(memo: ServiceMemo, source: MemoCacheSource): Promise<void> {
  if (!isServiceMemo(memo)) return Promise.resolve();
  writeCachedMemos(upsertInto(readCachedMemos(), [memo]));
  return announceMemoCacheChange({ type: 'upsert', memo, memos: [], deletedIds: [], source });
}

export function upsertCachedMemos(memos: readonly ServiceMemo[], source: MemoCacheSource): Promise<void> {
  const valid = memos.filter(isServiceMemo);
  writeCachedMemos(upsertInto(readCachedMemos(), valid));
  return announceMemoCacheChange({ type: 'batch', memos: valid, deletedIds: [], source });
}

export function removeCachedMemos(ids: readonly string[], source: MemoCacheSource): Promise<void> {
  const gone = new Set(ids);
  writeCachedMemos(readCachedMemos().filter((memo) => !gone.has(memo.id)));
  return announceMemoCacheChange({ type: 'batch', memos: [], deletedIds: [...ids], source });
}
