// The record an update leaves for the version it installs, so that version shows its update log
// once after the restart.
import { readJson, writeJson } from '../../foundation/storage';
import { UPDATE_LOG_MARKER_KEY } from '../../foundation/storage-keys';
import { normalizeVersion } from './update-info';

export interface UpdateLogMarker {
  version: string;
  notes: string;
  /** Milliseconds. */
  installedAt: number;
  shown: boolean;
}

export function readUpdateLogMarker(): UpdateLogMarker | null {
  const stored = readJson<unknown>(UPDATE_LOG_MARKER_KEY, null);
  if (stored === null || typeof stored !== 'object') return null;
  const record = stored as Record<string, unknown>;
  const version = normalizeVersion(record.version);
  if (version === '') return null;
  return {
    version,
    notes: typeof record.notes === 'string' ? record.notes : '',
    installedAt: typeof record.installedAt === 'number' ? record.installedAt : 0,
    shown: record.shown === true,
  };
}

export function writeUpdateLogMarker(version: string, notes: string, now = Date.now()): void {
  const marker: UpdateLogMarker = { version: normalizeVersion(version), notes, installedAt: now, shown: false };
  writeJson(UPDATE_LOG_MARKER_KEY, marker);
}

/** The marker to show now: not shown yet and written for the running version. */
export function updateLogToShow(runningVersion: string): UpdateLogMarker | null {
  const marker = readUpdateLogMarker();
  if (!marker || marker.shown) return null;
  const running = normalizeVersion(runningVersion);
  return running !== '' && running === marker.version ? marker : null;
}

/** Marks the log shown, unless another update replaced the marker meanwhile. */
export function markUpdateLogShown(version: string): void {
  const marker = readUpdateLogMarker();
  if (!marker || marker.version !== normalizeVersion(version)) return;
  writeJson(UPDATE_LOG_MARKER_KEY, { ...marker, shown: true });
}
