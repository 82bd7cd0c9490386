// The settings record the settings view keeps in local storage, its defaults and how a stored
// (possibly old or damaged) record is read back.
import type { SettingsCacheState } from '../foundation/native-bridge';
import { reminderTypeForLeadMinutes } from '../tasks/reminder-option';
import { REMINDER_LABELS, ownEntry, type ReminderType } from '../tasks/task-vocabulary';
import { DEFAULT_SHORTCUT, normalizeShortcut } from './shortcut-text';
import { defaultWorkHours, normalizeWorkHours, type WorkHours } from './work-hours';

export type SoundTone = 'default' | 'ding' | 'chime' | 'silent';
export type IntegrationKind = 'wechat_sync' | 'feishu';

export interface IntegrationBinding {
  provider: IntegrationKind;
  bound: boolean;
  externalUserId: string;
}

export interface SettingsRecord {
  notifications: { desktop: boolean; sound: boolean; dailyDigest: boolean; defaultLeadTime: ReminderType; soundTone: SoundTone };
  preferences: { language: 'zh_cn'; timezone: 'Asia/Shanghai'; workHours: WorkHours };
  app: {
    autoStart: boolean;
    autoUpdate: boolean;
    commandBarShortcut: string;
    windowSnap: boolean;
    defaultPinned: boolean;
    floatingCards: boolean;
  };
  memory: { enabled: boolean; taskPreference: boolean; conversationStyle: boolean; recordCount: number };
  sync: { wechatSyncConfigured: boolean; feishuConfigured: boolean; bindings: Partial<Record<IntegrationKind, IntegrationBinding>> };
  cache: SettingsCacheState;
  linkedWechat: boolean;
  avatarUrl: string;
  nickname: string;
}

/** What the record keeps per signed-in user, so a second account on the device keeps its own. */
export interface LocalUserSettings {
  workHours: WorkHours;
  memory: { enabled: boolean };
}

export const LANGUAGE = 'zh_cn';
export const TIMEZONE = 'Asia/Shanghai';

export function defaultSettings(): SettingsRecord {
  return {
    notifications: { desktop: true, sound: true, dailyDigest: true, defaultLeadTime: 'due', soundTone: 'default' },
    preferences: { language: LANGUAGE, timezone: TIMEZONE, workHours: defaultWorkHours() },
    app: {
      autoStart: false,
      autoUpdate: true,
      commandBarShortcut: DEFAULT_SHORTCUT,
      windowSnap: true,
      defaultPinned: false,
      floatingCards: true,
    },
    memory: { enabled: true, taskPreference: true, conversationStyle: true, recordCount: 0 },
    sync: emptySync(),
    cache: emptyCache(),
    linkedWechat: false,
    avatarUrl: '',
    nickname: '',
  };
}

export function emptySync(): SettingsRecord['sync'] {
  return { wechatSyncConfigured: false, feishuConfigured: false, bindings: {} };
}

export function emptyCache(): SettingsCacheState {
  return { path: '', sizeBytes: 0, fileCount: 0, logEntryCount: 0 };
}

type Plain = Record<string, unknown>;

function section(value: unknown, name: string): Plain {
  const inner = value !== null && typeof value === 'object' ? (value as Plain)[name] : undefined;
  return inner !== null && typeof inner === 'object' && !Array.isArray(inner) ? (inner as Plain) : {};
}

function flag(value: unknown, fallback: boolean): boolean {
  return typeof value === 'boolean' ? value : fallback;
}

export function normalizeSoundTone(value: unknown): SoundTone {
  if (value === 'ding' || value === 'clear') return 'ding';
  if (value === 'chime' || value === 'silent') return value;
  return 'default';
}

/** A stored lead time as a reminder option: option names stay, "none" and minutes are converted. */
export function normalizeLeadTime(value: unknown): ReminderType {
  if (typeof value === 'string' && value !== '10min' && ownEntry(REMINDER_LABELS, value) !== undefined) return value as ReminderType;
  return reminderTypeForLeadMinutes(value);
}

/**
 * The record as the view uses it, from what local storage held (anything) and the signed-in
 * user's own record. Values the device cannot vouch for are reset: the sync bindings and the
 * account fields, which another account on this device may have left, and the cache figures,
 * which the native side reports afresh.
 */
export function loadSettingsRecord(stored: unknown, local: LocalUserSettings | null): SettingsRecord {
  const defaults = defaultSettings();
  const notifications = { ...defaults.notifications, ...section(stored, 'notifications') };
  const app = { ...defaults.app, ...section(stored, 'app') };
  const memory = { ...defaults.memory, ...section(stored, 'memory') };
  const soundTone = normalizeSoundTone(notifications.soundTone);
  const recordCount = Number(memory.recordCount);
  const record: SettingsRecord = {
    notifications: {
      desktop: flag(notifications.desktop, true),
      dailyDigest: flag(notifications.dailyDigest, true),
      defaultLeadTime: normalizeLeadTime(notifications.defaultLeadTime),
      soundTone,
      sound: soundTone !== 'silent',
    },
    preferences: {
      language: LANGUAGE,
      timezone: TIMEZONE,
      workHours: normalizeWorkHours(local?.workHours ?? section(stored, 'preferences').workHours),
    },
    app: {
      autoStart: flag(app.autoStart, defaults.app.autoStart),
      autoUpdate: flag(app.autoUpdate, defaults.app.autoUpdate),
      commandBarShortcut: typeof app.commandBarShortcut === 'string' ? normalizeShortcut(app.commandBarShortcut) : DEFAULT_SHORTCUT,
      windowSnap: flag(app.windowSnap, defaults.app.windowSnap),
      defaultPinned: flag(app.defaultPinned, defaults.app.defaultPinned),
      floatingCards: flag(app.floatingCards, defaults.app.floatingCards),
    },
    memory: {
      enabled: flag(memory.enabled, true),
      taskPreference: flag(memory.taskPreference, true),
      conversationStyle: flag(memory.conversationStyle, true),
      recordCount: Number.isFinite(recordCount) && recordCount > 0 ? Math.floor(recordCount) : 0,
    },
    sync: emptySync(),
    cache: emptyCache(),
    linkedWechat: false,
    avatarUrl: '',
    nickname: '',
  };
  if (local) record.memory.enabled = local.memory.enabled;
  return record;
}

/** The per-user part of a record. */
export function localUserSettingsOf(record: SettingsRecord): LocalUserSettings {
  return { workHours: structuredCloneHours(record.preferences.workHours), memory: { enabled: record.memory.enabled } };
}

/** A stored per-user record, or null when it is absent or unreadable. */
export function readLocalUserSettings(value: unknown): LocalUserSettings | null {
  if (value === null || typeof value !== 'object') return null;
  const memory = section(value, 'memory');
  return {
    workHours: normalizeWorkHours((value as Plain).workHours),
    memory: { enabled: flag(memory.enabled, true) },
  };
}

function structuredCloneHours(hours: WorkHours): WorkHours {
  return { days: [...hours.days], segments: hours.segments.map((segment) => ({ ...segment })) };
}

/** A deep copy, so a failed save can put the previous record back. */
export function copySettings(record: SettingsRecord): SettingsRecord {
  return JSON.parse(JSON.stringify(record)) as SettingsRecord;
}

/** Turning memory off turns both of its kinds off; turning a kind on turns memory on. */
export function withMemorySwitch(
  memory: SettingsRecord['memory'],
  key: 'enabled' | 'taskPreference' | 'conversationStyle',
  value: boolean,
): SettingsRecord['memory'] {
  const next = { ...memory, [key]: value };
  if (key === 'enabled' && !value) {
    next.taskPreference = false;
    next.conversationStyle = false;
  }
  if (key !== 'enabled' && value) next.enabled = true;
  return next;
}
