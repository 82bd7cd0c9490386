// What the home page starts when it opens and stops when it goes: the today window beside the
// main window (unless the user switched floating cards off), the command-bar shortcut, the
// native request to open the settings, and feedback that could not be sent before.
import { readJson } from '../foundation/storage';
import { SETTINGS_PROFILE_KEY } from '../foundation/storage-keys';

export const OPEN_SETTINGS_EVENT = 'quorvel:open-settings';
export const SHORTCUT_PRESSED_EVENT = 'global-shortcut://pressed';
export const DEFAULT_COMMAND_BAR_SHORTCUT = 'Ctrl+Alt+Space';
/** The composer is focused again this long after the shortcut, once the window has come forward. */
export const SHORTCUT_REFOCUS_MS = 80;

/** The two device settings the home page reads at start from the stored settings record. */
export interface HomeAppSettings {
  floatingCards: boolean;
  commandBarShortcut: string;
}

export function readHomeAppSettings(read: () => unknown = () => readJson<unknown>(SETTINGS_PROFILE_KEY, null)): HomeAppSettings {
  const record = read();
  const app = record !== null && typeof record === 'object' ? (record as { app?: unknown }).app : undefined;
  const values = app !== null && typeof app === 'object' ? (app as Record<string, unknown>) : {};
  const shortcut = typeof values.commandBarShortcut === 'string' ? values.commandBarShortcut.trim() : '';
  return {
    floatingCards: values.floatingCards !== false,
    commandBarShortcut: shortcut || DEFAULT_COMMAND_BAR_SHORTCUT,
  };
}

export interface HomeStartupDeps {
  settings: () => HomeAppSettings;
  reportPageView: () => void;
  startTodoCacheSync: () => void;
  loadBoard: () => void;
  loadFriends: () => void;
  /** Runs work after the next painted frame. */
  afterFrame: (work: () => void) => void;
  openTodayWindow: () => Promise<void>;
  registerShortcut: (shortcut: string) => Promise<void>;
  unregisterShortcut: (shortcut: string) => Promise<void>;
  /** Listens to a native event; answers its stop. */
  listen: (event: string, handler: () => void) => Promise<() => void>;
  /** The shortcut's work: bring the main window forward and focus the composer. */
  onShortcut: () => void;
  openSettings: () => void;
  /** Sends the feedback the service has not taken yet. */
  resendPendingFeedback: () => void;
  log: (message: string, data: Record<string, unknown>) => void;
}

/** Starts the home page's work; answers the function that undoes all of it. */
export function startHomePage(deps: HomeStartupDeps): () => void {
  let stopped = false;
  const stops: Array<() => void> = [];
  const settings = deps.settings();

  deps.startTodoCacheSync();

  const keep = (promise: Promise<() => void>, what: string) =>
    promise.then(
      (stop) => (stopped ? stop() : stops.push(stop)),
      (error: unknown) => deps.log(`${what}:error`, { error: error instanceof Error ? error.message : String(error) }),
    );

  // Any press reaching this window is the command bar's: the settings register no other shortcut.
  void keep(deps.listen(SHORTCUT_PRESSED_EVENT, deps.onShortcut), 'shortcut-listen');
  void deps.registerShortcut(settings.commandBarShortcut).then(
    () => {
      if (stopped) void deps.unregisterShortcut(settings.commandBarShortcut).catch(() => undefined);
      else stops.push(() => void deps.unregisterShortcut(settings.commandBarShortcut).catch(() => undefined));
    },
    (error: unknown) => deps.log('shortcut-register:error', { shortcut: settings.commandBarShortcut, error: error instanceof Error ? error.message : String(error) }),
  );

  void keep(deps.listen(OPEN_SETTINGS_EVENT, deps.openSettings), 'open-settings-listen');

  // Two frames: the main window has painted before the service is asked for anything (the page
  // view report, the board, the friends, feedback kept while offline) and before the today window
  // takes the screen's attention.
  deps.afterFrame(() =>
    deps.afterFrame(() => {
      if (stopped) return;
      deps.reportPageView();
      deps.loadBoard();
      deps.loadFriends();
      deps.resendPendingFeedback();
      if (!settings.floatingCards) return;
      deps.openTodayWindow().catch((error: unknown) => deps.log('today-window:error', { error: error instanceof Error ? error.message : String(error) }));
    }),
  );

  return () => {
    if (stopped) return;
    stopped = true;
    for (const stop of stops.splice(0).reverse()) stop();
  };
}
