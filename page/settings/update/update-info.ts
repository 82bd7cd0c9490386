// Update information as the dialogs use it, made from a release the shell's updater found or from
// an announcement another part of the page sent.

export interface UpdateInfo {
  /** "auto" or "manual" for the page's own checks; a native announcement keeps its reason. */
  reason: string;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  notes: string | null;
  target: string | null;
}

/** A release as the shell's updater reports it. */
export interface FoundRelease {
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
  target?: string | null;
  /** The manifest's own data for this release, when the updater passes it on. */
  rawJson?: Record<string, unknown> | null;
}

export const UNKNOWN_VERSION_TEXT = '未知版本';

/** A version without blanks and without a leading "v" or "V". */
export function normalizeVersion(version: unknown): string {
  if (typeof version !== 'string') return '';
  return version.trim().replace(/^v/i, '').trim();
}

/** "v" + the version, or "未知版本" when there is none. */
export function displayVersion(version: unknown): string {
  const normalized = normalizeVersion(version);
  return normalized === '' ? UNKNOWN_VERSION_TEXT : `v${normalized}`;
}

function trimmedText(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const text = value.trim();
  return text === '' ? null : text;
}

export function updateInfoFromRelease(release: FoundRelease, reason: string): UpdateInfo {
  const raw = release.rawJson ?? {};
  const notes = trimmedText(raw.notes) ?? trimmedText(release.body);
  return {
    reason,
    currentVersion: typeof release.currentVersion === 'string' ? release.currentVersion : '',
    version: typeof release.version === 'string' ? release.version : '',
    date: trimmedText(release.date),
    body: notes ?? trimmedText(release.body),
    notes,
    target: trimmedText(raw.target) ?? trimmedText(release.target),
  };
}

/** An announcement's detail or payload read leniently; null when it names no version. */
export function updateInfoFromAnnouncement(value: unknown, fallbackReason: string): UpdateInfo | null {
  if (value === null || typeof value !== 'object') return null;
  const record = value as Record<string, unknown>;
  const version = trimmedText(record.version);
  if (version === null) return null;
  return {
    reason: trimmedText(record.reason) ?? fallbackReason,
    currentVersion: trimmedText(record.currentVersion) ?? '',
    version,
    date: trimmedText(record.date),
    body: trimmedText(record.body),
    notes: trimmedText(record.notes),
    target: trimmedText(record.target),
  };
}

/** The text the release notes are taken from: the notes, else the body. */
export function releaseNotesText(info: Pick<UpdateInfo, 'notes' | 'body'>): string {
  return info.notes ?? info.body ?? '';
}
