import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { nextTick } from 'vue';
import { startNotificationBridge } from './notification-bridge';
import type { NotificationRecord } from './notification-record';
import { useNotificationStore } from './notification-store';
import { installFakeNativeBridge, type FakeNativeBridge } from '../test-support/fake-native-bridge';

const record = (id: string, readAt: number | null = null): NotificationRecord => ({
  id,
  kind: 'todo_updated',
  title: '任务已更新',
  content: '',
  payload: {},
  created_at: 1700000000,
  read_at: readAt,
});

let bridge: FakeNativeBridge;

beforeEach(() => {
  setActivePinia(createPinia());
  localStorage.clear();
  bridge = installFakeNativeBridge();
});

afterEach(() => {
  delete window.__QUORVEL__;
});

const snapshots = () => bridge.emitted('quorvel:notification-snapshot');

describe('notification bridge of the main window', () => {
  it('answers snapshot requests, sends the list on every change and marks read on request', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(1700000900 * 1000);
    const store = useNotificationStore();
    store.setNotifications([record('a')]);
    const stop = await startNotificationBridge(store);

    bridge.deliver('quorvel:notification-snapshot-request');
    expect(snapshots()).toEqual([[record('a')]]);

    store.addNotification(record('b'));
    await nextTick();
    expect(snapshots().at(-1)).toEqual([record('b'), record('a')]);

    bridge.deliver('quorvel:notification-mark-read-request', 'a');
    await nextTick();
    expect(snapshots().at(-1)).toEqual([record('b'), record('a', 1700000900)]);

    bridge.deliver('quorvel:notification-mark-read-request', 42);
    await nextTick();
    expect(store.notifications.map((item) => item.read_at)).toEqual([null, 1700000900]);

    stop();
    expect(bridge.handlers.size).toBe(0);
    const count = bridge.calls.length;
    store.clearForLogout();
    await nextTick();
    expect(bridge.calls).toHaveLength(count);
    vi.useRealTimers();
  });

  it('a listener that cannot be set up fails the start and leaves nothing behind', async () => {
    let calls = 0;
    window.__QUORVEL__!.listen = (async (name: string, handler: (event: { event: string; payload: unknown }) => void) => {
      calls += 1;
      if (calls === 2) throw new Error('bridge gone');
      bridge.handlers.set(name, handler);
      return () => bridge.handlers.delete(name);
    }) as never;
    await expect(startNotificationBridge(useNotificationStore())).rejects.toThrow('bridge gone');
    expect(bridge.handlers.size).toBe(0);
  });
});
