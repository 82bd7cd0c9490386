// The one settings state the view and its sections share: the record, what the service and the
// device hold of it, and every save. A failed save puts the previous value back.
import { defineStore } from 'pinia';
import { ref } from 'vue';
import { isApiError } from '../foundation/api-error';
import { useAuthStore } from '../foundation/auth-store';
import { pageEventBus } from '../foundation/event-bus';
import {
  closeTodayWindow,
  errorText,
  getSettingsCacheState,
  invoke,
  isAutostartEnabled,
  isNativeRuntime,
  setAutoUpdateEnabled,
  setAutostartEnabled,
} from '../foundation/native-bridge';
import { errorDisplayText } from '../foundation/service-errors';
import { getToken, readJson, setToken, writeJson } from '../foundation/storage';
import { SETTINGS_PROFILE_KEY, localSettingsKey } from '../foundation/storage-keys';
import { toast } from '../foundation/toast';
import { DEFAULT_LEAD_MINUTES } from '../tasks/reminder-option';
import type { ReminderType } from '../tasks/task-vocabulary';
import * as api from './settings-api';
import { applyServiceSettings, defaultServiceSettings, type ServiceSettings, type ServiceSettingsField } from './service-settings';
import {
  copySettings,
  defaultSettings,
  emptyCache,
  loadSettingsRecord,
  localUserSettingsOf,
  readLocalUserSettings,
  withMemorySwitch,
  type IntegrationKind,
  type SettingsRecord,
} from './settings-record';
import { commandBarShortcut } from './shortcut-registration';
import { normalizeWorkHours, workTimeRange, type WorkHours } from './work-hours';

export type DeviceSwitch = 'autoStart' | 'floatingCards' | 'autoUpdate';
export type MemorySwitch = 'enabled' | 'taskPreference' | 'conversationStyle';

const SWITCH_FIELDS: Record<DeviceSwitch, ServiceSettingsField> = {
  autoStart: 'launch_at_startup',
  floatingCards: 'floating_card_enabled',
  autoUpdate: 'auto_update_enabled',
};

export const SETTINGS_UPDATED_TEXT = '设置已更新';
export const SETTINGS_UPDATE_FAILED_TEXT = '设置更新失败';

/** A service answer of 401: the session is over on this device too. */
export function isSignedOutError(error: unknown): boolean {
  return isApiError(error) && error.status === 401;
}

export function signOutLocally(): void {
  useAuthStore().clearAuth();
  setToken(null);
  pageEventBus.emit('auth:logout');
}

async function openTodayCards(): Promise<void> {
  await invoke('open_today_window', { view: 'today' });
}

export const useSettingsStore = defineStore('settings-view', () => {
  const auth = useAuthStore();
  const record = ref<SettingsRecord>(defaultSettings());
  /** The switch whose save is running; other switches wait for it. */
  const savingSwitch = ref<DeviceSwitch | MemorySwitch | null>(null);
  const bindingsLoading = ref(false);

  function readLocal() {
    const key = localSettingsKey(auth.userId);
    return key === null ? null : readLocalUserSettings(readJson<unknown>(key, null));
  }

  /** Reads the stored record again, keeping what this view already learnt of the account and device. */
  function reload(): void {
    const previous = record.value;
    const next = loadSettingsRecord(readJson<unknown>(SETTINGS_PROFILE_KEY, null), readLocal());
    next.nickname = previous.nickname;
    next.avatarUrl = previous.avatarUrl;
    next.linkedWechat = previous.linkedWechat;
    next.sync = previous.sync;
    next.cache = previous.cache;
    record.value = next;
  }

  function persist(): void {
    writeJson(SETTINGS_PROFILE_KEY, record.value);
    const key = localSettingsKey(auth.userId);
    if (key !== null) writeJson(key, localUserSettingsOf(record.value));
  }

  /** Shows a failure unless it ended the session; answers whether it did. */
  function reportFailure(error: unknown, fallback: string, kind: 'error' | 'warning' = 'error'): void {
    if (isSignedOutError(error)) {
      signOutLocally();
      return;
    }
    toast[kind](errorDisplayText(error, fallback));
  }

  async function applyDeviceAfterServiceAnswer(previousShortcut: string): Promise<void> {
    if (!isNativeRuntime()) return;
    await setAutoUpdateEnabled(record.value.app.autoUpdate).catch(() => undefined);
    if (record.value.app.commandBarShortcut !== previousShortcut) await registerShortcut(previousShortcut, record.value.app.commandBarShortcut).catch(() => undefined);
  }

  async function registerShortcut(previous: string, next: string): Promise<void> {
    if (!isNativeRuntime()) return;
    commandBarShortcut.adopt(previous);
    await commandBarShortcut.apply(next);
  }

  /**
   * PATCHes `changes` when signed in and applies the answer; `keep` names the fields the user is
   * changing, whose chosen value a late answer must not overwrite. Answers whether it was saved.
   */
  async function saveService(changes: Partial<ServiceSettings>, failureText: string, keep: ReadonlySet<ServiceSettingsField> = new Set()): Promise<boolean> {
    if (!getToken()) return true;
    const previousShortcut = record.value.app.commandBarShortcut;
    try {
      const answer = await api.patchServiceSettings(changes);
      record.value = applyServiceSettings(record.value, answer, keep);
      persist();
      await applyDeviceAfterServiceAnswer(previousShortcut);
      return true;
    } catch (error) {
      reportFailure(error, failureText);
      return false;
    }
  }

  // Opening the view.

  async function loadAccount(): Promise<void> {
    try {
      const user = await api.getAccount();
      auth.setUser(user);
      reload();
      record.value.nickname = typeof user.nickname === 'string' ? user.nickname : '';
      record.value.avatarUrl = typeof user.avatar === 'string' ? user.avatar : '';
      persist();
    } catch (error) {
      reportFailure(error, '账号资料同步失败', 'warning');
    }
  }

  async function loadServiceSettings(): Promise<void> {
    const previousShortcut = record.value.app.commandBarShortcut;
    try {
      // The answer is applied to the record as it is when it arrives: other loads run meanwhile.
      const answer = await api.getServiceSettings();
      record.value = applyServiceSettings(record.value, answer);
      persist();
      await applyDeviceAfterServiceAnswer(previousShortcut);
    } catch (error) {
      reportFailure(error, '设置同步失败', 'warning');
    }
  }

  async function readAutostart(): Promise<void> {
    if (!isNativeRuntime()) return;
    try {
      const actual = await isAutostartEnabled();
      if (actual !== record.value.app.autoStart) {
        record.value.app.autoStart = actual;
        persist();
      }
    } catch (error) {
      console.warn('[quorvel:settings] reading autostart failed', errorText(error));
    }
  }

  async function open(): Promise<void> {
    reload();
    if (isNativeRuntime()) void setAutoUpdateEnabled(record.value.app.autoUpdate).catch(() => undefined);
    const signedIn = Boolean(getToken());
    await Promise.all([
      signedIn ? loadAccount() : Promise.resolve(),
      signedIn ? loadServiceSettings() : Promise.resolve(),
      signedIn ? loadWechatBinding() : Promise.resolve(),
      signedIn ? loadBindings(false) : Promise.resolve(false),
      signedIn ? loadMemoryCount(false) : Promise.resolve(),
      loadCache(false),
      readAutostart(),
    ]);
  }

  // Switches.

  async function setDeviceSwitch(name: DeviceSwitch, value: boolean): Promise<void> {
    if (savingSwitch.value !== null || record.value.app[name] === value) return;
    savingSwitch.value = name;
    const previous = record.value.app[name];
    const field = SWITCH_FIELDS[name];
    try {
      record.value.app[name] = value;
      persist();
      // The cards show or go at once; a refusal below brings them back.
      if (name === 'floatingCards') await applyFloatingCards(value);
      const saved = await saveService({ [field]: value }, SETTINGS_UPDATE_FAILED_TEXT, new Set([field]));
      if (!saved) {
        await restoreSwitch(name, previous);
        return;
      }
      if (name === 'autoUpdate' && isNativeRuntime()) await setAutoUpdateEnabled(value).catch(() => undefined);
      if (name === 'autoStart' && isNativeRuntime() && !(await applyAutostart(value))) {
        toast.error(SETTINGS_UPDATE_FAILED_TEXT);
        await restoreSwitch(name, previous);
        await saveService({ [field]: previous }, SETTINGS_UPDATE_FAILED_TEXT, new Set([field]));
        return;
      }
      toast.success(SETTINGS_UPDATED_TEXT);
    } finally {
      savingSwitch.value = null;
    }
  }

  async function applyFloatingCards(visible: boolean): Promise<void> {
    if (!isNativeRuntime()) return;
    if (visible) await openTodayCards().catch((error: unknown) => console.warn('[quorvel:settings] open today window failed', errorText(error)));
    else await closeTodayWindow();
  }

  /** Sets autostart and reads it back: true when the device now holds the chosen value. */
  async function applyAutostart(enabled: boolean): Promise<boolean> {
    try {
      await setAutostartEnabled(enabled);
      return (await isAutostartEnabled()) === enabled;
    } catch {
      return false;
    }
  }

  async function restoreSwitch(name: DeviceSwitch, previous: boolean): Promise<void> {
    record.value.app[name] = previous;
    persist();
    if (name === 'floatingCards') await applyFloatingCards(previous);
  }

  /** Memory switches live on this device only. */
  function setMemorySwitch(name: MemorySwitch, value: boolean): void {
    if (savingSwitch.value !== null) return;
    record.value.memory = withMemorySwitch(record.value.memory, name, value);
    persist();
    toast.success(SETTINGS_UPDATED_TEXT);
  }

  // General and preferences.

  async function saveShortcut(value: string): Promise<boolean> {
    const previous = record.value.app.commandBarShortcut;
    if (value === previous) return true;
    record.value.app.commandBarShortcut = value;
    persist();
    const keep = new Set<ServiceSettingsField>(['global_shortcut']);
    if (!(await saveService({ global_shortcut: value || null }, '快捷键保存失败', keep))) {
      record.value.app.commandBarShortcut = previous;
      persist();
      return false;
    }
    try {
      await registerShortcut(previous, value);
    } catch (error) {
      // The system refused it: the old one stays everywhere, here, on the service and registered.
      record.value.app.commandBarShortcut = previous;
      persist();
      await saveService({ global_shortcut: previous || null }, '快捷键保存失败', keep);
      toast.error(errorText(error) || '该快捷键已被占用，请换一个');
      return false;
    }
    toast.success(`全局唤起对话页已更新为 ${value}`);
    return true;
  }

  async function saveWorkHours(hours: WorkHours): Promise<boolean> {
    const normalized = normalizeWorkHours(hours);
    const range = workTimeRange(normalized);
    const keep = new Set<ServiceSettingsField>(['work_time_start', 'work_time_end']);
    if (!(await saveService({ work_time_start: range.start, work_time_end: range.end }, '工作时间保存失败', keep))) return false;
    record.value.preferences.workHours = normalized;
    persist();
    toast.success('工作时间偏好已更新');
    return true;
  }

  async function saveLeadTime(type: ReminderType): Promise<void> {
    if (type === record.value.notifications.defaultLeadTime) return;
    const minutes = DEFAULT_LEAD_MINUTES[type as keyof typeof DEFAULT_LEAD_MINUTES] ?? 0;
    if (!(await saveService({ default_reminder_minutes: minutes }, '选项更新失败'))) return;
    record.value.notifications.defaultLeadTime = type;
    persist();
    toast.success('选项已更新');
  }

  /** "初始化配置": the defaults on the service, in the record and on the device. */
  async function resetToDefaults(): Promise<boolean> {
    const fields = defaultServiceSettings();
    const keep = new Set(Object.keys(fields) as ServiceSettingsField[]);
    const previousShortcut = record.value.app.commandBarShortcut;
    if (!(await saveService(fields, '初始化配置失败', keep))) return false;
    const defaults = defaultSettings();
    const before = copySettings(record.value);
    record.value.notifications = defaults.notifications;
    record.value.preferences = defaults.preferences;
    record.value.app = defaults.app;
    record.value.memory = { ...defaults.memory, recordCount: before.memory.recordCount };
    persist();
    if (isNativeRuntime()) {
      await setAutoUpdateEnabled(defaults.app.autoUpdate).catch(() => undefined);
      if (before.app.autoStart !== defaults.app.autoStart && !(await applyAutostart(defaults.app.autoStart))) await readAutostart();
      if (before.app.floatingCards !== defaults.app.floatingCards) await applyFloatingCards(defaults.app.floatingCards);
      if (previousShortcut !== defaults.app.commandBarShortcut) await registerShortcut(previousShortcut, defaults.app.commandBarShortcut).catch(() => undefined);
    }
    toast.success('已初始化配置');
    return true;
  }

  // Memory and storage.

  async function loadMemoryCount(asked: boolean): Promise<void> {
    if (!getToken()) return;
    try {
      const answer = await api.getMemoryCount();
      const count = Number(answer?.count);
      record.value.memory.recordCount = Number.isFinite(count) && count > 0 ? Math.floor(count) : 0;
      persist();
    } catch (error) {
      if (isSignedOutError(error)) signOutLocally();
      else if (asked) toast.error(errorDisplayText(error, '记忆数量读取失败'));
    }
  }

  async function loadCache(asked: boolean): Promise<void> {
    if (!isNativeRuntime()) {
      record.value.cache = emptyCache();
      return;
    }
    try {
      record.value.cache = await getSettingsCacheState();
    } catch (error) {
      if (asked) toast.error(errorText(error) || '缓存状态读取失败');
    }
  }

  // Account.

  async function loadWechatBinding(): Promise<void> {
    try {
      record.value.linkedWechat = (await api.getWechatBinding())?.bound === true;
    } catch (error) {
      if (isSignedOutError(error)) signOutLocally();
      record.value.linkedWechat = false;
    }
    persist();
  }

  /** Reloads both channels' bindings, one load at a time; answers whether it succeeded. */
  async function loadBindings(asked: boolean): Promise<boolean> {
    if (bindingsLoading.value) return false;
    bindingsLoading.value = true;
    try {
      const answer = await api.getIntegrationBindings();
      const items = Array.isArray(answer?.items) ? answer.items : [];
      const sync = { wechatSyncConfigured: false, feishuConfigured: false, bindings: {} as SettingsRecord['sync']['bindings'] };
      for (const item of items) {
        if (item.provider !== 'wechat_sync' && item.provider !== 'feishu') continue;
        const kind: IntegrationKind = item.provider;
        sync.bindings[kind] = { provider: kind, bound: item.bound === true, externalUserId: item.external_user_id ?? '' };
        if (kind === 'wechat_sync') sync.wechatSyncConfigured = item.bound === true;
        else sync.feishuConfigured = item.bound === true;
      }
      record.value.sync = sync;
      persist();
      return true;
    } catch (error) {
      if (isSignedOutError(error)) signOutLocally();
      else if (asked) toast.error(errorDisplayText(error, '同步绑定状态获取失败'));
      return false;
    } finally {
      bindingsLoading.value = false;
    }
  }

  function setProfile(nickname: string, avatarUrl: string): void {
    record.value.nickname = nickname;
    record.value.avatarUrl = avatarUrl;
    persist();
  }

  function setLinkedWechat(linked: boolean): void {
    record.value.linkedWechat = linked;
    persist();
  }

  function setCache(cache: SettingsRecord['cache']): void {
    record.value.cache = cache;
  }

  return {
    record,
    savingSwitch,
    bindingsLoading,
    reload,
    persist,
    open,
    saveService,
    setDeviceSwitch,
    setMemorySwitch,
    saveShortcut,
    saveWorkHours,
    saveLeadTime,
    resetToDefaults,
    loadMemoryCount,
    loadCache,
    loadWechatBinding,
    loadBindings,
    loadAccount,
    setProfile,
    setLinkedWechat,
    setCache,
    reportFailure,
  };
});

export type SettingsStore = ReturnType<typeof useSettingsStore>;
