// Whether the last run of the main window ended cleanly, kept across runs to detect crashes.
import { readJson, writeJson } from './storage';
import { ANALYTICS_SESSION_STATE_KEY } from './storage-keys';

export interface SessionStateRecord {
  running: boolean;
  startedAt: number | null;
  closedAt: number | null;
  windowLabel: string;
}

export function readSessionState(): SessionStateRecord | null {
  const record = readJson<Partial<SessionStateRecord> | null>(ANALYTICS_SESSION_STATE_KEY, null);
  return record !== null && typeof record === 'object' ? (record as SessionStateRecord) : null;
}

/** Marks this run as started; answers whether the previous run was still marked running. */
export function markSessionStarted(windowLabel: string, now = Date.now()): boolean {
  const previousRunDidNotClose = readSessionState()?.running === true;
  writeJson(ANALYTICS_SESSION_STATE_KEY, { running: true, startedAt: now, closedAt: null, windowLabel });
  return previousRunDidNotClose;
}

export function markSessionClosed(windowLabel: string, now = Date.now()): void {
  const startedAt = readSessionState()?.startedAt;
  writeJson(ANALYTICS_SESSION_STATE_KEY, {
    running: false,
    startedAt: typeof startedAt === 'number' ? startedAt : null,
    closedAt: now,
    windowLabel,
  });
}
