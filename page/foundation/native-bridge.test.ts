import { afterEach, describe, expect, it, vi } from 'vitest';
import * as bridge from './native-bridge';
import { windowRoleOf } from './window-roles';
import { installFakeNativeBridge } from '../test-support/fake-native-bridge';

function shellRejectingWith(text: string, label = 'main') {
  const invoke = vi.fn(async () => Promise.reject(text));
  window.__QUORVEL__ = { label, invoke: invoke as never, listen: async () => () => {}, emit: async () => {} };
  return invoke;
}

afterEach(() => {
  delete window.__QUORVEL__;
  vi.restoreAllMocks();
});

describe('window label and role', () => {
  it('runs in browser mode as the main window when the shell is absent', () => {
    expect(bridge.isNativeRuntime()).toBe(false);
    expect(bridge.windowLabel()).toBeNull();
    expect(bridge.currentWindowLabel()).toBe('main');
  });

  it('takes the window label from the shell', () => {
    shellRejectingWith('x', 'today-floating');
    expect(bridge.isNativeRuntime()).toBe(true);
    expect(bridge.currentWindowLabel()).toBe('today-floating');
  });

  it('reads the today window\'s initial view', () => {
    expect(bridge.todayInitialView()).toBeNull();
    window.__QUORVEL_TODAY_INITIAL_VIEW__ = 'memo';
    expect(bridge.todayInitialView()).toBe('memo');
    window.__QUORVEL_TODAY_INITIAL_VIEW__ = 'other';
    expect(bridge.todayInitialView()).toBeNull();
    delete window.__QUORVEL_TODAY_INITIAL_VIEW__;
  });

  it.each([
    ['task-reminder', 'reminder'],
    ['today-floating', 'today'],
    ['main', 'main'],
    ['settings-preview', 'main'],
    [null, 'main'],
  ] as const)('label %j has the role %s', (label, role) => {
    expect(windowRoleOf(label)).toBe(role);
  });
});

describe('invoke', () => {
  it('turns the native error text into the error message', async () => {
    shellRejectingWith('Main window is not available.');
    await expect(bridge.invoke('focus_main_window')).rejects.toThrow('Main window is not available.');
  });

  it('fails readably outside the shell', async () => {
    await expect(bridge.invoke('focus_main_window')).rejects.toThrow(bridge.SHELL_UNAVAILABLE);
  });

  it('passes the arguments and the answer through', async () => {
    const invoke = vi.fn(async () => ({ edge: 'right', docked: true, pinned: false }));
    window.__QUORVEL__ = { label: 'today-floating', invoke: invoke as never, listen: async () => () => {}, emit: async () => {} };
    await expect(bridge.getTodayWindowState()).resolves.toEqual({ edge: 'right', docked: true, pinned: false });
    await bridge.setTodayWindowPinned(true);
    expect(invoke).toHaveBeenLastCalledWith('set_today_window_pinned', { pinned: true });
  });
});

describe('command failures', () => {
  it.each([
    ['sync_task_reminders', () => bridge.syncTaskReminders([]), '[task-reminder] sync native reminders failed'],
    ['hide_reminder_window', () => bridge.hideReminderWindow(), '[task-reminder] hide reminder window failed'],
    ['snooze_task_reminder', () => bridge.snoozeTaskReminder({ id: 'r' }, 10), '[task-reminder] snooze reminder failed'],
    ['mark_reminder_window_ready', () => bridge.markReminderWindowReady(), '[task-reminder] initialize window bridge failed'],
    ['get_today_window_state', () => bridge.getTodayWindowState(), 'Failed to sync today window state:'],
    ['set_today_window_dragging', () => bridge.setTodayWindowDragging(true), 'Failed to start today window drag:'],
    ['set_today_window_dragging', () => bridge.setTodayWindowDragging(false), 'Failed to finish today window drag:'],
    ['expand_today_window_if_docked', () => bridge.expandTodayWindowIfDocked(), 'Failed to expand today window:'],
    ['schedule_today_window_auto_hide', () => bridge.scheduleTodayWindowAutoHide(), 'Failed to schedule today window auto-hide:'],
    ['dock_today_window', () => bridge.dockTodayWindow(), 'Failed to dock today window:'],
    ['set_today_window_pinned', () => bridge.setTodayWindowPinned(true), 'Failed to update today window pin state:'],
    ['take_pending_auto_update', () => bridge.takePendingAutoUpdate(), '[auto-update] pending update unavailable'],
  ])('%s is logged with its text and does not throw', async (_command, call, text) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    shellRejectingWith('boom');
    await call();
    expect(error).toHaveBeenCalledWith(text, 'boom');
  });

  it('open_reminder_window answers ok or the error', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    shellRejectingWith('No monitor available for reminder window.');
    await expect(bridge.openReminderWindow()).resolves.toEqual({
      ok: false,
      error: 'No monitor available for reminder window.',
    });
    expect(error).toHaveBeenCalledWith('[task-reminder] open reminder window failed', 'No monitor available for reminder window.');
    const invoke = vi.fn(async () => null);
    window.__QUORVEL__ = { label: 'main', invoke: invoke as never, listen: async () => () => {}, emit: async () => {} };
    await expect(bridge.openReminderWindow()).resolves.toEqual({ ok: true });
    expect(invoke).toHaveBeenCalledWith('open_reminder_window', { reminders: [] });
  });

  it('quiet commands and fallbacks', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    shellRejectingWith('boom');
    await bridge.focusMainWindow();
    await bridge.cancelTodayWindowAutoHide();
    await bridge.closeTodayWindow();
    expect(error).not.toHaveBeenCalled();
    await expect(bridge.getAutoUpdateEnabled()).resolves.toBe(true);
    await expect(bridge.readInstallerSource()).resolves.toBeNull();
    await expect(bridge.minimizeWindow()).rejects.toThrow('boom');
  });
});

describe('events', () => {
  it('delivers the payload of a native event and emits to all windows', async () => {
    const fake = installFakeNativeBridge();
    const received: string[][] = [];
    const stop = await bridge.onDeepLink((urls) => received.push(urls));
    fake.deliver('deep-link://new-url', ['quorvel://action-link/abl_1', 7]);
    expect(received).toEqual([['quorvel://action-link/abl_1']]);
    stop();
    expect(fake.handlers.size).toBe(0);
    await bridge.emitToAllWindows('todo:cache-updated', { source: 'x' });
    expect(fake.emitted('todo:cache-updated')).toEqual([{ source: 'x' }]);
  });
});
