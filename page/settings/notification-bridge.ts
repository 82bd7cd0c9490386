// The main window's side of the notification events between windows: it sends the whole list to
// every window when it changes or is asked for, and marks notices read for the reminder window.
import { watch } from 'vue';
import { emitToAllWindows, errorText, listen } from '../foundation/native-bridge';
import { pageLog } from '../foundation/page-log';
import type { NotificationStore } from './notification-store';

export const NOTIFICATION_SNAPSHOT_EVENT = 'quorvel:notification-snapshot';
export const NOTIFICATION_SNAPSHOT_REQUEST_EVENT = 'quorvel:notification-snapshot-request';
export const NOTIFICATION_MARK_READ_REQUEST_EVENT = 'quorvel:notification-mark-read-request';

/** Starts answering the other windows; resolves with its stop. Rejects when a listener cannot be set up. */
export async function startNotificationBridge(store: NotificationStore): Promise<() => void> {
  const sendSnapshot = () => {
    // Plain data: the list crosses to the other windows as JSON.
    const snapshot = JSON.parse(JSON.stringify(store.notifications)) as unknown;
    emitToAllWindows(NOTIFICATION_SNAPSHOT_EVENT, snapshot).catch((error: unknown) =>
      pageLog('notification', 'notification-bridge:error', { error: errorText(error) }),
    );
  };

  const stops: Array<() => void> = [];
  const stopAll = () => {
    for (const stop of stops.splice(0).reverse()) stop();
  };
  try {
    stops.push(await listen(NOTIFICATION_SNAPSHOT_REQUEST_EVENT, sendSnapshot));
    stops.push(
      await listen<unknown>(NOTIFICATION_MARK_READ_REQUEST_EVENT, (id) => {
        if (typeof id === 'string' && id !== '') void store.markRead(id);
      }),
    );
  } catch (error) {
    stopAll();
    throw error;
  }
  stops.push(watch(() => store.notifications, sendSnapshot, { deep: true }));
  return stopAll;
}
