// What the main window does from its first render until it goes away: crash check, start-up
// reports, error reporting, deep links, the session check, the sign-in watch, the periodic board
// refresh and the reactions to sign-in and sign-out.
import { computed, effectScope, watch } from 'vue';
import type { Router } from 'vue-router';
import { parseActionLinkToken } from './action-link';
import { afterNextPaint } from './after-paint';
import { reportAppOpen, reportClientCrash, reportClientError, reportUserActive } from './analytics/analytics-events';
import type { AnalyticsContext } from './analytics/analytics-client';
import type { AuthService } from './auth-service';
import type { AuthStore } from './auth-store';
import type { PageEventBus } from './event-bus';
import {
  closeTodayWindow,
  currentWindowLabel,
  errorText,
  getCurrentDeepLinks,
  hideReminderWindow,
  isNativeRuntime,
  onDeepLink,
  syncTaskReminders,
} from './native-bridge';
import { pageLog } from './page-log';
import { openSessionMark, type SessionMark } from './session-state';
import { toast } from './toast';

export const BOARD_REFRESH_INTERVAL_MS = 60000;
export const BOARD_REFRESH_MIN_AGE_MS = 15000;

/** The task workspace's part in the main window's life. */
export interface WorkspaceCollaborator {
  clearLegacyLocalData(): void;
  resetForUser(userId: string | null): void;
  clearForLogout(): void;
  /** Starts a full load of the task board in the background. */
  loadTaskBoard(reason: string): void;
  /** Sends the cached to-dos to the native reminder scheduler. */
  syncCachedTodosToNative(): void;
  /** Sends the native reminder scheduler an empty list. */
  clearNativeReminders(): void;
}

/** The notification list and its socket, owned by the main window. */
export interface NotificationCollaborator {
  startSocket(token: string): void;
  stopSocket(): void;
  markDisconnected(): void;
  clear(): void;
  /** Starts answering the other windows; resolves with its stop. */
  startBridge(): Promise<() => void>;
}

export interface MainWindowStartupOptions {
  router: Router;
  auth: AuthStore;
  authService: AuthService;
  bus: PageEventBus;
  /** Absent until the task workspace exists; its steps are then skipped. */
  workspace?: WorkspaceCollaborator;
  /** Absent until the notification store exists; its steps are then skipped. */
  notifications?: NotificationCollaborator;
  now?: () => number;
  /** Runs work once the window has painted its first screen. */
  afterFirstPaint?: (work: () => void) => void;
  /** This run's mark, when the caller opened it earlier; otherwise the start-up opens it. Stopping closes it. */
  sessionMark?: SessionMark;
}

export function startMainWindow(options: MainWindowStartupOptions): () => void {
  const { router, auth, authService, bus, workspace, notifications } = options;
  const now = options.now ?? Date.now;
  // Reports and service calls wait for the first screen: none of them changes what it shows.
  const afterFirstPaint = (work: () => void) =>
    (options.afterFirstPaint ?? afterNextPaint)(() => {
      if (!stopped) work();
    });
  const label = currentWindowLabel();
  const stops: Array<() => void> = [];
  const scope = effectScope();
  let lastRefreshAt = 0;
  let wasSignedIn = false;
  let stopped = false;

  const analyticsContext = (): AnalyticsContext => ({ token: auth.token, userId: auth.userId });
  const snapshot = computed(() => ({
    routeName: typeof router.currentRoute.value.name === 'string' ? router.currentRoute.value.name : null,
    routePath: router.currentRoute.value.path,
    routeFullPath: router.currentRoute.value.fullPath,
    isAuthenticated: auth.isAuthenticated,
    hasToken: Boolean(auth.token),
    currentWindowLabel: label,
  }));

  function addListener<K extends keyof WindowEventMap>(name: K, handler: (event: WindowEventMap[K]) => void): void {
    window.addEventListener(name, handler);
    stops.push(() => window.removeEventListener(name, handler));
  }

  // 1. Legacy data and the first log line.
  workspace?.clearLegacyLocalData();
  pageLog('app', 'mounted', snapshot.value);

  // 2. A run that never recorded its close has crashed.
  const session = options.sessionMark ?? openSessionMark(label);
  const crashed = session.previousRunUnclosed;

  // 3. Start-up reports (with the crash report), once the first screen is up.
  const signedInAtStart = auth.isAuthenticated;
  afterFirstPaint(() => {
    if (crashed) {
      reportClientCrash(analyticsContext(), {
        severity: 'fatal',
        errorCode: 'UNCLEAN_SHUTDOWN',
        errorMessage: 'Previous desktop session did not close cleanly',
      });
    }
    reportAppOpen(analyticsContext(), { launchSource: 'manual', isLoggedIn: signedInAtStart });
    const registeredAt = auth.user?.created_at;
    reportUserActive(analyticsContext(), {
      activeSource: 'app_open',
      registeredAt: typeof registeredAt === 'string' || typeof registeredAt === 'number' ? registeredAt : '',
    });
  });

  // 4. Uncaught errors go to analytics.
  addListener('error', (event) => {
    reportClientError(analyticsContext(), {
      module: 'app',
      errorCode: 'WINDOW_ERROR',
      errorMessage: event.message || 'window error',
      stack: event.error instanceof Error ? event.error.stack : undefined,
    });
  });
  addListener('unhandledrejection', (event) => {
    const reason: unknown = event.reason;
    reportClientError(analyticsContext(), {
      module: 'app',
      errorCode: 'UNHANDLED_REJECTION',
      errorMessage: (reason instanceof Error ? reason.message : typeof reason === 'string' ? reason : '') || 'unhandled rejection',
      stack: reason instanceof Error ? reason.stack : undefined,
    });
  });

  // 5. Invitation links the app was started with, and later ones.
  const openDeepLinks = (urls: string[]) => {
    for (const url of urls) {
      const token = parseActionLinkToken(url);
      if (token) void router.push({ name: 'home', query: { action_link: token } });
    }
  };
  if (isNativeRuntime()) {
    getCurrentDeepLinks().then(openDeepLinks, (error: unknown) => {
      pageLog('app', 'deep-link:current-error', { error: errorText(error) });
    });
    onDeepLink(openDeepLinks).then(
      (unlisten) => (stopped ? unlisten() : stops.push(unlisten)),
      (error: unknown) => pageLog('app', 'deep-link:listen-error', { error: errorText(error) }),
    );
  }

  // 6. Periodic refresh, the notification bridge, then the session check.
  const signedIn = () => Boolean(auth.token) && auth.isAuthenticated;
  const requestRefresh = (reason: string, minAgeMs: number) => {
    if (!signedIn() || !navigator.onLine) return;
    if (now() - lastRefreshAt < minAgeMs) return;
    lastRefreshAt = now();
    pageLog('task-sync', 'refresh:request', { reason, minAgeMs, ...snapshot.value });
    workspace?.loadTaskBoard(reason);
  };
  lastRefreshAt = signedIn() ? now() : 0;
  const interval = setInterval(() => requestRefresh('browser-interval', BOARD_REFRESH_MIN_AGE_MS), BOARD_REFRESH_INTERVAL_MS);
  stops.push(() => clearInterval(interval));
  addListener('online', () => requestRefresh('network-online', 0));

  const bridge: Promise<unknown> =
    notifications && isNativeRuntime()
      ? notifications.startBridge().then(
          (stopBridge) => (stopped ? stopBridge() : stops.push(stopBridge)),
          (error: unknown) => pageLog('notification', 'notification-bridge:error', { error: errorText(error) }),
        )
      : Promise.resolve();
  afterFirstPaint(() =>
    void bridge.then(() => {
      if (stopped) return;
      void checkSession();
      workspace?.syncCachedTodosToNative();
    }),
  );

  async function checkSession(): Promise<void> {
    if (!auth.token) return;
    if (!auth.requiresPhoneBinding) {
      try {
        await authService.refreshSession();
        pageLog('app', 'session:success', snapshot.value);
      } catch (error) {
        pageLog('app', 'session:error', { ...snapshot.value, error: errorText(error) });
        return;
      }
    }
    if (stopped) return;
    if (auth.requiresPhoneBinding) {
      await router.replace({ name: 'login', query: { redirect: '/', bind_phone: '1' } });
    } else if (!auth.isAuthenticated) {
      await router.replace({ name: 'login', query: { redirect: '/' } });
    }
  }

  scope.run(() => {
    // The sign-in watch: the socket runs exactly while signed in.
    watch(
      () => [auth.token, auth.isAuthenticated] as const,
      () => {
        if (signedIn()) {
          wasSignedIn = true;
          lastRefreshAt = now();
          notifications?.startSocket(auth.token!);
          return;
        }
        notifications?.stopSocket();
        lastRefreshAt = 0;
        if (!wasSignedIn) return;
        wasSignedIn = false;
        notifications?.clear();
        toast.clear();
        void hideReminderWindow();
        if (workspace) workspace.clearNativeReminders();
        else void syncTaskReminders([]);
      },
      { immediate: true },
    );
    watch(snapshot, (next, previous) => pageLog('app', 'render-branch:snapshot', { next, previous }));
  });

  // 7. Sign-in and sign-out.
  stops.push(
    bus.on('auth:login', ({ token }) => {
      auth.setToken(token);
      // The to-do cache and the workspace snapshot find their user in the persisted session
      // record, which the store writes back only on its next flush: write it now, or the reset
      // below reads the signed-out (empty) cache and saves the new user's board without its tasks.
      auth.$persist();
      workspace?.resetForUser(auth.userId);
      workspace?.loadTaskBoard('auth-login');
    }),
    bus.on('auth:logout', () => {
      workspace?.clearForLogout();
      auth.logout();
      void router.replace('/login');
      void closeTodayWindow();
    }),
  );

  return () => {
    if (stopped) return;
    stopped = true;
    pageLog('app', 'before-unmount', snapshot.value);
    scope.stop();
    for (const stop of stops.splice(0).reverse()) stop();
    notifications?.stopSocket();
    session.close();
    notifications?.markDisconnected();
  };
}
