import { createPinia, setActivePinia } from 'pinia';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../foundation/api-error';
import { useAuthStore } from '../foundation/auth-store';
import { setToken } from '../foundation/storage';
import { SETTINGS_PROFILE_KEY } from '../foundation/storage-keys';
import { toast } from '../foundation/toast';
import { installFakeNativeBridge, type FakeNativeBridge } from '../test-support/fake-native-bridge';
import * as api from './settings-api';
import { commandBarShortcut } from './shortcut-registration';
import { useSettingsStore } from './settings-store';

vi.mock('./settings-api', () => ({
  patchServiceSettings: vi.fn(),
  getServiceSettings: vi.fn(),
  getAccount: vi.fn(),
  getWechatBinding: vi.fn(),
  getIntegrationBindings: vi.fn(),
  getMemoryCount: vi.fn(),
}));

const patch = vi.mocked(api.patchServiceSettings);
/** The service echoes what it was sent, as the reference service does for valid fields. */
const serviceEchoes = () => patch.mockImplementation(async (changes) => changes);
const serviceRefuses = () => patch.mockRejectedValue(new ApiError('INVALID_SETTINGS', 400, 400, 'INVALID_SETTINGS'));

function invoked(bridge: FakeNativeBridge): string[] {
  return bridge.calls.filter(([kind]) => kind === 'invoke').map(([, command]) => command);
}

describe('settings saves', () => {
  let autostart = false;
  let refuseShortcut = false;
  let ignoreAutostart = false;
  let bridge: FakeNativeBridge;

  beforeEach(() => {
    localStorage.clear();
    setActivePinia(createPinia());
    setToken('token-1');
    useAuthStore().setUser({ id: 'user-a' });
    autostart = false;
    refuseShortcut = false;
    ignoreAutostart = false;
    bridge = installFakeNativeBridge('main', (command) => {
      if (command === 'autostart:is_enabled') return autostart;
      if (command === 'autostart:enable' || command === 'autostart:disable') autostart = ignoreAutostart ? autostart : command === 'autostart:enable';
      if (command === 'global_shortcut:register' && refuseShortcut) throw new Error('shortcut Ctrl+X is already registered');
      return null;
    });
    patch.mockReset();
    toast.clear();
  });

  afterEach(() => {
    delete window.__QUORVEL__;
  });

  it('turning floating cards off closes the today window at once; a refusal reopens it and the switch returns', async () => {
    const settings = useSettingsStore();
    let release!: () => void;
    patch.mockImplementation(() => new Promise((_resolve, reject) => (release = () => reject(new ApiError('INTERNAL', 500, 5001, 'INTERNAL')))));
    const saving = settings.setDeviceSwitch('floatingCards', false);
    await vi.waitFor(() => expect(patch).toHaveBeenCalled());
    expect(invoked(bridge)).toContain('close_today_window');
    expect(settings.record.app.floatingCards).toBe(false);
    expect(invoked(bridge)).not.toContain('open_today_window');
    release();
    await saving;
    expect(settings.record.app.floatingCards).toBe(true);
    expect(invoked(bridge).at(-1)).toBe('open_today_window');
    expect(JSON.parse(localStorage.getItem(SETTINGS_PROFILE_KEY)!).app.floatingCards).toBe(true);
  });

  it('autostart that reads back differently reverts, here and on the service, with 设置更新失败', async () => {
    serviceEchoes();
    const settings = useSettingsStore();
    ignoreAutostart = true;
    await settings.setDeviceSwitch('autoStart', true);
    expect(invoked(bridge)).toEqual(expect.arrayContaining(['autostart:enable', 'autostart:is_enabled']));
    expect(settings.record.app.autoStart).toBe(false);
    expect(patch.mock.calls.map(([changes]) => changes)).toEqual([{ launch_at_startup: true }, { launch_at_startup: false }]);
    expect(toast.toasts.map((entry) => entry.message)).toContain('设置更新失败');
  });

  it('a second switch is ignored while a save runs', async () => {
    let release!: () => void;
    patch.mockImplementation((changes) => new Promise((resolve) => (release = () => resolve(changes))));
    const settings = useSettingsStore();
    const first = settings.setDeviceSwitch('autoUpdate', false);
    await settings.setDeviceSwitch('floatingCards', false);
    expect(settings.record.app.floatingCards).toBe(true);
    release();
    await first;
    expect(patch).toHaveBeenCalledTimes(1);
    expect(settings.record.app.autoUpdate).toBe(false);
    expect(invoked(bridge)).toContain('set_auto_update_enabled');
  });

  it('a shortcut the system refuses is restored locally, on the service and in the registration', async () => {
    serviceEchoes();
    const settings = useSettingsStore();
    await settings.saveShortcut('Ctrl+K');
    expect(commandBarShortcut.current).toBe('Ctrl+K');
    refuseShortcut = true;
    expect(await settings.saveShortcut('Ctrl+X')).toBe(false);
    expect(settings.record.app.commandBarShortcut).toBe('Ctrl+K');
    expect(patch.mock.calls.map(([changes]) => changes).slice(-2)).toEqual([{ global_shortcut: 'Ctrl+X' }, { global_shortcut: 'Ctrl+K' }]);
    expect(commandBarShortcut.current).toBe('Ctrl+K');
    expect(toast.toasts.at(-1)?.message).toBe('shortcut Ctrl+X is already registered');
  });

  it('a refused settings save keeps the previous work hours', async () => {
    serviceRefuses();
    const settings = useSettingsStore();
    const saved = await settings.saveWorkHours({ days: ['6'], segments: [{ start: '10:00', end: '12:00' }] });
    expect(saved).toBe(false);
    expect(settings.record.preferences.workHours.days).toEqual(['1', '2', '3', '4', '5']);
  });

  it('a second account on the device gets its own work hours', async () => {
    serviceEchoes();
    const settings = useSettingsStore();
    await settings.saveWorkHours({ days: ['6', '0'], segments: [{ start: '08:00', end: '12:00' }, { start: '13:00', end: '17:00' }] });
    expect(settings.record.preferences.workHours.segments).toHaveLength(2);

    useAuthStore().setUser({ id: 'user-b' });
    settings.reload();
    expect(settings.record.preferences.workHours.days).toEqual(['6', '0']); // nothing of its own yet: the shared record
    await settings.saveWorkHours({ days: ['1'], segments: [{ start: '09:00', end: '10:00' }] });

    useAuthStore().setUser({ id: 'user-a' });
    settings.reload();
    expect(settings.record.preferences.workHours).toEqual({ days: ['6', '0'], segments: [{ start: '08:00', end: '12:00' }, { start: '13:00', end: '17:00' }] });
    useAuthStore().setUser({ id: 'user-b' });
    settings.reload();
    expect(settings.record.preferences.workHours).toEqual({ days: ['1'], segments: [{ start: '09:00', end: '10:00' }] });
  });

  it('初始化配置 puts the defaults on the device too: autostart off, cards shown, the default shortcut registered', async () => {
    serviceEchoes();
    autostart = true;
    const settings = useSettingsStore();
    settings.record.app.autoStart = true;
    settings.record.app.floatingCards = false;
    settings.record.memory.recordCount = 5;
    expect(await settings.resetToDefaults()).toBe(true);
    expect(invoked(bridge)).toEqual(expect.arrayContaining(['autostart:disable', 'open_today_window', 'set_auto_update_enabled']));
    expect(settings.record.app).toMatchObject({ autoStart: false, floatingCards: true, commandBarShortcut: 'Ctrl+Alt+Space' });
    expect(settings.record.memory.recordCount).toBe(5);
  });

  it('a 401 on a save signs the user out', async () => {
    patch.mockRejectedValue(new ApiError('UNAUTHORIZED', 401, 401, 'UNAUTHORIZED'));
    const settings = useSettingsStore();
    await settings.saveLeadTime('1day');
    expect(useAuthStore().token).toBeNull();
    expect(settings.record.notifications.defaultLeadTime).toBe('due');
  });
});
