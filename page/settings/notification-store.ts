// The user's service notifications, held by the main window and fed by the list request and the
// notification socket.
import { defineStore } from 'pinia';
import { computed, ref } from 'vue';
import { getToken } from '../foundation/storage';
import { markNotificationRead } from './notification-api';
import { mergeFreshNotificationList, mergeNotificationRecord, type NotificationRecord } from './notification-record';

export type NotificationSocketState = 'disconnected' | 'connecting' | 'connected';

// Records made up by the page from socket traffic have no service copy to mark.
const LOCAL_ID_PREFIX = 'ws:';

const nowSeconds = () => Math.floor(Date.now() / 1000);

export const useNotificationStore = defineStore('notification', () => {
  /** Newest first. */
  const notifications = ref<NotificationRecord[]>([]);
  const socketState = ref<NotificationSocketState>('disconnected');
  const reconnectAttempt = ref(0);

  const unreadCount = computed(() => notifications.value.filter((record) => record.read_at === null).length);
  const isConnected = computed(() => socketState.value === 'connected');

  function indexOf(id: string): number {
    return notifications.value.findIndex((record) => record.id === id);
  }

  function setNotifications(list: NotificationRecord[]): void {
    notifications.value = [...list];
  }

  /** Replaces the list by a fresh one from the service, keeping read times given here. */
  function applyFreshList(fresh: readonly NotificationRecord[]): void {
    notifications.value = mergeFreshNotificationList(notifications.value, fresh);
  }

  function clearForLogout(): void {
    notifications.value = [];
    socketState.value = 'disconnected';
    reconnectAttempt.value = 0;
  }

  /** Merges a record into the one with the same id, or puts a new one in front. */
  function addNotification(record: NotificationRecord): void {
    const index = indexOf(record.id);
    if (index >= 0) notifications.value[index] = mergeNotificationRecord(notifications.value[index]!, record);
    else notifications.value.unshift({ ...record });
  }

  function setSocketState(state: NotificationSocketState): void {
    socketState.value = state;
  }

  /** Reads a notice here at once, then at the service; a service failure leaves the local read time. */
  async function markRead(id: string): Promise<void> {
    const localIndex = indexOf(id);
    if (localIndex >= 0 && notifications.value[localIndex]!.read_at === null) {
      notifications.value[localIndex] = { ...notifications.value[localIndex]!, read_at: nowSeconds() };
    }
    if (!getToken() || id.startsWith(LOCAL_ID_PREFIX)) return;
    let answer: NotificationRecord | null;
    try {
      answer = await markNotificationRead(id);
    } catch {
      return;
    }
    // The list may have been replaced or cleared (sign-out) while the request ran.
    const index = indexOf(id);
    if (index < 0) return;
    const stored = notifications.value[index]!;
    notifications.value[index] = {
      ...stored,
      ...(answer ?? {}),
      read_at: answer?.read_at ?? stored.read_at ?? nowSeconds(),
    };
  }

  return {
    notifications,
    socketState,
    reconnectAttempt,
    unreadCount,
    isConnected,
    setNotifications,
    applyFreshList,
    clearForLogout,
    addNotification,
    setSocketState,
    markRead,
  };
});

export type NotificationStore = ReturnType<typeof useNotificationStore>;
