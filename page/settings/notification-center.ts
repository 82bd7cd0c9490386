// The main window's notifications as its start-up uses them: the store, the socket and the
// bridge to the other windows.
import type { NotificationCollaborator } from '../foundation/main-window-startup';
import { startNotificationBridge } from './notification-bridge';
import { NotificationSocket } from './notification-socket';
import { useNotificationStore, type NotificationStore } from './notification-store';

export class NotificationCenter implements NotificationCollaborator {
  constructor(
    private readonly store: NotificationStore,
    private readonly socket: NotificationSocket,
  ) {}

  startSocket(token: string): void {
    this.socket.start(token);
  }

  stopSocket(): void {
    this.socket.stop();
  }

  markDisconnected(): void {
    this.store.setSocketState('disconnected');
  }

  clear(): void {
    this.store.clearForLogout();
  }

  startBridge(): Promise<() => void> {
    return startNotificationBridge(this.store);
  }
}

/** The notifications of the main window, with board loads handed to `loadTaskBoard`. */
export function createNotificationCenter(loadTaskBoard: (reason: string) => void): NotificationCenter {
  const store = useNotificationStore();
  return new NotificationCenter(store, new NotificationSocket({ store, loadTaskBoard }));
}
