// The only module that knows the desktop shell. Without it (a plain browser) the page runs in
// browser mode: commands fail with a readable text and events are never delivered.

export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface QuorvelShell {
  readonly label: string;
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen<T = unknown>(event: string, handler: (event: NativeEvent<T>) => void): Promise<() => void>;
  emit(event: string, payload?: unknown): Promise<void>;
}

declare global {
  interface Window {
    __QUORVEL__?: QuorvelShell;
    /** Set by the native side in the today window before the page starts. */
    __QUORVEL_TODAY_INITIAL_VIEW__?: string;
  }
}

export const MAIN_WINDOW_LABEL = 'main';
export const TODAY_WINDOW_LABEL = 'today-floating';
export const REMINDER_WINDOW_LABEL = 'task-reminder';

export const SHELL_UNAVAILABLE = 'the desktop shell is not available';

export function nativeShell(): QuorvelShell | undefined {
  return typeof window === 'undefined' ? undefined : window.__QUORVEL__;
}

export function isNativeRuntime(): boolean {
  return nativeShell() !== undefined;
}

/** The label the native side gave this window, or null in a plain browser. */
export function windowLabel(): string | null {
  const label = nativeShell()?.label;
  return typeof label === 'string' && label !== '' ? label : null;
}

/** The window label, with a page outside the shell counting as the main window. */
export function currentWindowLabel(): string {
  return windowLabel() ?? MAIN_WINDOW_LABEL;
}

/** The view the native side opened the today window with, or null when it named none. */
export function todayInitialView(): 'today' | 'memo' | null {
  const view = typeof window === 'undefined' ? undefined : window.__QUORVEL_TODAY_INITIAL_VIEW__;
  return view === 'today' || view === 'memo' ? view : null;
}

/** A native failure as text: the error's message or its plain string form. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === 'string') return error;
  return String(error);
}

/** Runs a native command; rejects with an Error whose message is the native error text. */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const shell = nativeShell();
  if (!shell) throw new Error(SHELL_UNAVAILABLE);
  try {
    return await shell.invoke<T>(command, args);
  } catch (error) {
    throw new Error(errorText(error));
  }
}

/** Listens to a native event; outside the shell nothing arrives and the stop does nothing. */
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<() => void> {
  const shell = nativeShell();
  if (!shell) throw new Error(SHELL_UNAVAILABLE);
  return shell.listen<T>(event, (message) => handler(message.payload));
}

/** Emits an event through the native side to every window (this one included). */
export async function emitToAllWindows(event: string, payload?: unknown): Promise<void> {
  const shell = nativeShell();
  if (!shell) throw new Error(SHELL_UNAVAILABLE);
  await shell.emit(event, payload ?? null);
}

// Commands whose failure only needs a console line.
async function invokeLogged<T>(command: string, args: Record<string, unknown>, failureText: string): Promise<T | null> {
  try {
    return await invoke<T>(command, args);
  } catch (error) {
    console.error(failureText, errorText(error));
    return null;
  }
}

async function invokeQuietly(command: string, args: Record<string, unknown> = {}): Promise<void> {
  try {
    await invoke(command, args);
  } catch {
    // The caller does not depend on these commands.
  }
}

// Reminders.

/** Answers whether the native side took the list. */
export async function syncTaskReminders(todos: unknown[]): Promise<boolean> {
  try {
    await invoke('sync_task_reminders', { todos });
    return true;
  } catch (error) {
    console.error('[task-reminder] sync native reminders failed', errorText(error));
    return false;
  }
}

export type OpenReminderWindowResult = { ok: true } | { ok: false; error: string };

export async function openReminderWindow(reminders: unknown[] = []): Promise<OpenReminderWindowResult> {
  try {
    await invoke('open_reminder_window', { reminders });
    return { ok: true };
  } catch (error) {
    const text = errorText(error);
    console.error('[task-reminder] open reminder window failed', text);
    return { ok: false, error: text };
  }
}

export async function hideReminderWindow(): Promise<void> {
  await invokeLogged('hide_reminder_window', {}, '[task-reminder] hide reminder window failed');
}

export async function snoozeTaskReminder(reminder: unknown, minutes: number): Promise<void> {
  await invokeLogged('snooze_task_reminder', { reminder, minutes }, '[task-reminder] snooze reminder failed');
}

export async function markReminderWindowReady(): Promise<void> {
  await invokeLogged('mark_reminder_window_ready', {}, '[task-reminder] initialize window bridge failed');
}

// Windows.

export type TodayWindowEdge = 'left' | 'right' | 'top';

export interface TodayWindowState {
  edge: TodayWindowEdge;
  docked: boolean;
  pinned: boolean;
}

export function focusMainWindow(): Promise<void> {
  return invokeQuietly('focus_main_window');
}

export function getTodayWindowState(): Promise<TodayWindowState | null> {
  return invokeLogged<TodayWindowState>('get_today_window_state', {}, 'Failed to sync today window state:');
}

export async function setTodayWindowDragging(dragging: boolean): Promise<void> {
  const failureText = dragging ? 'Failed to start today window drag:' : 'Failed to finish today window drag:';
  await invokeLogged('set_today_window_dragging', { dragging }, failureText);
}

export async function expandTodayWindowIfDocked(): Promise<boolean> {
  return (await invokeLogged<boolean>('expand_today_window_if_docked', {}, 'Failed to expand today window:')) === true;
}

export function cancelTodayWindowAutoHide(): Promise<void> {
  return invokeQuietly('cancel_today_window_auto_hide');
}

export async function scheduleTodayWindowAutoHide(): Promise<void> {
  await invokeLogged('schedule_today_window_auto_hide', {}, 'Failed to schedule today window auto-hide:');
}

export async function dockTodayWindow(): Promise<void> {
  await invokeLogged('dock_today_window', {}, 'Failed to dock today window:');
}

export async function setTodayWindowPinned(pinned: boolean): Promise<void> {
  await invokeLogged('set_today_window_pinned', { pinned }, 'Failed to update today window pin state:');
}

/** Opens the today window; the caller decides what a failure means. */
export async function openTodayWindow(options: { view: 'today' | 'memo'; edge?: TodayWindowEdge }): Promise<void> {
  await invoke('open_today_window', options.edge ? { view: options.view, edge: options.edge } : { view: options.view });
}

export function closeTodayWindow(): Promise<void> {
  return invokeQuietly('close_today_window');
}

/** Minimises the calling window; rejects outside the shell so the caller can say so. */
export async function minimizeWindow(): Promise<void> {
  await invoke('window_minimize');
}

/** Ends the application; rejects outside the shell so the caller can say so. */
export async function closeApplication(): Promise<void> {
  await invoke('window_close');
}

// Updates.

export interface AutoUpdateAvailablePayload {
  reason: string;
  currentVersion: string;
  version: string;
  date: string | null;
  body: string | null;
  target: string;
}

export function takePendingAutoUpdate(): Promise<AutoUpdateAvailablePayload | null> {
  return invokeLogged<AutoUpdateAvailablePayload>('take_pending_auto_update', {}, '[auto-update] pending update unavailable');
}

/** Whether the background update check is on; a failed read counts as on. */
export async function getAutoUpdateEnabled(): Promise<boolean> {
  try {
    return (await invoke<boolean>('get_auto_update_enabled')) !== false;
  } catch {
    return true;
  }
}

export async function setAutoUpdateEnabled(enabled: boolean): Promise<void> {
  await invoke('set_auto_update_enabled', { enabled });
}

/** A release the shell's updater found in the update manifest. */
export interface UpdaterRelease {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  target: string;
}

export interface UpdaterDownloadProgress {
  chunkLength: number;
  downloaded: number;
  contentLength: number | null;
}

export const UPDATER_PROGRESS_EVENT = 'updater://download-progress';

/** Asks the update manifest for a newer release; null when there is none. */
export async function checkUpdaterRelease(): Promise<UpdaterRelease | null> {
  const release = await invoke<UpdaterRelease | null>('updater:check');
  return release !== null && typeof release === 'object' && typeof release.version === 'string' ? release : null;
}

/**
 * Downloads the release's package and verifies its signature; the shell keeps it until it is
 * installed or released. Progress arrives while the call runs.
 */
export async function downloadUpdaterPackage(
  version: string,
  onProgress: (progress: UpdaterDownloadProgress) => void,
): Promise<void> {
  const stop = await listen<UpdaterDownloadProgress>(UPDATER_PROGRESS_EVENT, onProgress);
  try {
    await invoke('updater:download', { version });
  } finally {
    stop();
  }
}

/** Installs the package the shell downloaded and verified for `version`. */
export async function installUpdaterPackage(version: string): Promise<void> {
  await invoke('updater:install', { version });
}

/** Lets the shell drop the package it keeps for `version`. */
export async function releaseUpdaterPackage(version: string): Promise<void> {
  await invoke('updater:close', { version });
}

// Installer attribution and the cache directory.

export interface InstallerSource {
  suffix?: string | null;
  [field: string]: unknown;
}

export async function readInstallerSource(): Promise<InstallerSource | null> {
  try {
    const source = await invoke<unknown>('read_installer_source');
    return source !== null && typeof source === 'object' ? (source as InstallerSource) : null;
  } catch {
    return null;
  }
}

export interface SettingsCacheState {
  path: string;
  sizeBytes: number;
  fileCount: number;
  logEntryCount: number;
}

export function getSettingsCacheState(): Promise<SettingsCacheState> {
  return invoke<SettingsCacheState>('get_settings_cache_state');
}

export function setSettingsCachePath(path: string): Promise<SettingsCacheState> {
  return invoke<SettingsCacheState>('set_settings_cache_path', { path });
}

export function clearSettingsCache(): Promise<SettingsCacheState> {
  return invoke<SettingsCacheState>('clear_settings_cache');
}

// Shell facilities.

let appVersionRequest: Promise<string> | undefined;

/** The application version from the shell (asked once per page), or "" outside it. */
export function getAppVersion(): Promise<string> {
  appVersionRequest ??= invoke<unknown>('app:version').then(
    (version) => (typeof version === 'string' ? version : ''),
    () => '',
  );
  return appVersionRequest;
}

export const DEEP_LINK_EVENT = 'deep-link://new-url';

export async function getCurrentDeepLinks(): Promise<string[]> {
  const urls = await invoke<unknown>('deep_link:get_current');
  return Array.isArray(urls) ? urls.filter((url): url is string => typeof url === 'string') : [];
}

export function onDeepLink(handler: (urls: string[]) => void): Promise<() => void> {
  return listen<unknown>(DEEP_LINK_EVENT, (urls) => {
    handler(Array.isArray(urls) ? urls.filter((url): url is string => typeof url === 'string') : []);
  });
}

/** Asks the shell to move the window with the pointer; a refusal changes nothing. */
export function startWindowDragging(): Promise<void> {
  return invokeQuietly('window:start_dragging');
}

/** Opens an address in the system browser (a new tab in browser mode). */
export async function openUrl(url: string): Promise<void> {
  if (!isNativeRuntime()) {
    window.open(url, '_blank', 'noopener');
    return;
  }
  await invoke('opener:open_url', { url });
}

export async function restartProcess(): Promise<void> {
  await invoke('process:restart');
}

export async function setAutostartEnabled(enabled: boolean): Promise<void> {
  await invoke(enabled ? 'autostart:enable' : 'autostart:disable');
}

export async function isAutostartEnabled(): Promise<boolean> {
  return (await invoke<boolean>('autostart:is_enabled')) === true;
}

export async function registerGlobalShortcut(shortcut: string): Promise<void> {
  await invoke('global_shortcut:register', { shortcut });
}

export async function unregisterGlobalShortcut(shortcut: string): Promise<void> {
  await invoke('global_shortcut:unregister', { shortcut });
}

export async function isGlobalShortcutRegistered(shortcut: string): Promise<boolean> {
  return (await invoke<boolean>('global_shortcut:is_registered', { shortcut })) === true;
}
