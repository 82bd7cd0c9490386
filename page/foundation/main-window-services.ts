// The main window's work beyond its first screen: the workspace following the to-do cache, the
// notification center and the start-up steps. The root view loads this module once the first
// screen is painted, so that screen never waits for its code.
import type { Router } from 'vue-router';
import { createNotificationCenter } from '../settings/notification-center';
import { useWorkspaceController } from '../tasks/workspace-controller';
import { authService } from './auth-service';
import type { useAuthStore } from './auth-store';
import { pageEventBus } from './event-bus';
import { startMainWindow } from './main-window-startup';
import type { SessionMark } from './session-state';

/** Starts the main window's services with the run's mark the caller opened; the answer stops them. */
export function startMainWindowServices(
  router: Router,
  auth: ReturnType<typeof useAuthStore>,
  sessionMark: SessionMark,
): () => void {
  const workspace = useWorkspaceController();
  const notifications = createNotificationCenter((reason) => workspace.loadTaskBoard(reason));
  const stop = startMainWindow({ router, auth, authService, bus: pageEventBus, workspace, notifications, sessionMark });
  workspace.startTodoCacheSync();
  return () => {
    workspace.stopTodoCacheSync();
    stop();
  };
}
