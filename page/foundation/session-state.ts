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

/** This run's mark: whether the previous run was still marked running, and the close of this one. */
export interface SessionMark {
  readonly previousRunUnclosed: boolean;
  close(): void;
}

/** Marks this run as started; the mark is closed when the window goes, or by `close` before that. */
export function openSessionMark(windowLabel: string): SessionMark {
  const previousRunUnclosed = markSessionStarted(windowLabel);
  let open = true;
  const close = () => {
    if (!open) return;
    open = false;
    window.removeEventListener('pagehide', close);
    markSessionClosed(windowLabel);
  };
  window.addEventListener('pagehide', close);
  return { previousRunUnclosed, close };
}
