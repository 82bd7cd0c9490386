// The update check of the settings view's "版本与更新" row. It shares the shell's updater with the
// update dialog host: an update found here is announced to the host, which offers it.
import { getAppVersion, isNativeRuntime } from '../foundation/native-bridge';
import { type ShellUpdater, shellUpdater } from './update/shell-updater';
import { displayVersion, type UpdateInfo, updateInfoFromRelease } from './update/update-info';

export const MANUAL_UPDATE_EVENT = 'quorvel:manual-update-available';
export const CHECKING_TEXT = '检查中...';
export const CHECK_FAILED_TEXT = '检查失败';
export const PREVIEW_CANNOT_CHECK_TEXT = '当前预览环境无法检查更新';
export const ALREADY_LATEST_TEXT = '当前已是最新版本';
export const CHECK_UPDATE_FAILED_TEXT = '检查更新失败';
export const CHECK_UPDATE_FAILED_DURATION_MS = 3600;

export type UpdateCheckOutcome =
  | { status: 'preview' }
  | { status: 'latest'; currentVersion: string }
  | { status: 'available'; currentVersion: string; info: UpdateInfo };

export interface UpdateCheckDeps {
  isNative?: () => boolean;
  updater?: ShellUpdater;
  appVersion?: () => Promise<string>;
}

/** One check against the update manifest; rejects when the check fails. */
export async function checkForUpdate(deps: UpdateCheckDeps = {}): Promise<UpdateCheckOutcome> {
  if (!(deps.isNative ?? isNativeRuntime)()) return { status: 'preview' };
  const found = await (deps.updater ?? shellUpdater).check();
  const runningVersion = await (deps.appVersion ?? getAppVersion)();
  if (!found) return { status: 'latest', currentVersion: runningVersion };
  // The updater holds on to nothing until a download; this check only reads the manifest.
  const info = updateInfoFromRelease(found, 'manual');
  return { status: 'available', currentVersion: info.currentVersion || runningVersion, info };
}

/** Hands an update found by a manual check to the update dialog host of this window. */
export function announceManualUpdate(info: UpdateInfo): void {
  window.dispatchEvent(new CustomEvent<UpdateInfo>(MANUAL_UPDATE_EVENT, { detail: info }));
}

/** What the row shows as "最新版本" after opening the settings: a display version or "检查失败". */
export async function latestVersionText(deps: UpdateCheckDeps = {}): Promise<string> {
  try {
    const outcome = await checkForUpdate(deps);
    if (outcome.status === 'preview') return displayVersion(await (deps.appVersion ?? getAppVersion)());
    return displayVersion(outcome.status === 'available' ? outcome.info.version : outcome.currentVersion);
  } catch {
    return CHECK_FAILED_TEXT;
  }
}

export interface ManualCheckResult {
  /** Display texts for the row; absent when the check could not tell. */
  currentVersion?: string;
  latestVersion?: string;
  toast?: { type: 'info' | 'success' | 'error'; message: string; duration?: number };
}

/**
 * The "检查更新" button: checks, announces an update to the dialog host, and says what the row and
 * the toast should show. Never rejects.
 */
export async function runManualUpdateCheck(deps: UpdateCheckDeps = {}): Promise<ManualCheckResult> {
  try {
    const outcome = await checkForUpdate(deps);
    if (outcome.status === 'preview') return { toast: { type: 'info', message: PREVIEW_CANNOT_CHECK_TEXT } };
    if (outcome.status === 'latest') {
      const current = displayVersion(outcome.currentVersion);
      return { currentVersion: current, latestVersion: current, toast: { type: 'success', message: ALREADY_LATEST_TEXT } };
    }
    announceManualUpdate(outcome.info);
    return { currentVersion: displayVersion(outcome.currentVersion), latestVersion: displayVersion(outcome.info.version) };
  } catch {
    return { toast: { type: 'error', message: CHECK_UPDATE_FAILED_TEXT, duration: CHECK_UPDATE_FAILED_DURATION_MS } };
  }
}
