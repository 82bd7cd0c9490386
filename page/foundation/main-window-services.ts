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

/**
 * Starts the main window's services; the answer stops them. The caller has marked the run as
 * started and says whether the previous run was still marked running.
 */
export function startMainWindowServices(
  router: Router,
  auth: ReturnType<typeof useAuthStore>,
  sessionMark: { previousRunUnclosed: boolean },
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
