// The part of the settings record the service keeps ("/me/settings"), both ways.
import { DEFAULT_LEAD_MINUTES } from '../tasks/reminder-option';
import {
  LANGUAGE,
  TIMEZONE,
  normalizeLeadTime,
  normalizeSoundTone,
  type SettingsRecord,
  defaultSettings,
} from './settings-record';
import { shortcutOrDefault } from './shortcut-text';
import { normalizeWorkHours, workTimeRange } from './work-hours';

export interface ServiceSettings {
  launch_at_startup: boolean;
  floating_card_enabled: boolean;
  global_shortcut: string | null;
  work_time_start: string;
  work_time_end: string;
  default_reminder_minutes: number;
  reminder_sound: string;
  auto_update_enabled: boolean;
}

export type ServiceSettingsField = keyof ServiceSettings;

/** The service's eight fields for a record. */
export function serviceSettingsOf(record: SettingsRecord): ServiceSettings {
  const range = workTimeRange(record.preferences.workHours);
  return {
    launch_at_startup: record.app.autoStart,
    floating_card_enabled: record.app.floatingCards,
    global_shortcut: record.app.commandBarShortcut || null,
    work_time_start: range.start,
    work_time_end: range.end,
    default_reminder_minutes: DEFAULT_LEAD_MINUTES[record.notifications.defaultLeadTime as keyof typeof DEFAULT_LEAD_MINUTES] ?? 0,
    reminder_sound: record.notifications.soundTone,
    auto_update_enabled: record.app.autoUpdate,
  };
}

/** The full service settings of the defaults, which "初始化配置" sends. */
export function defaultServiceSettings(): ServiceSettings {
  return serviceSettingsOf(defaultSettings());
}

/**
 * A service answer applied to a record (which is not changed; the result is). Fields named in
 * `keep` are the ones the user is changing right now: their chosen value stays.
 */
export function applyServiceSettings(
  record: SettingsRecord,
  answer: Partial<Record<ServiceSettingsField, unknown>> | null | undefined,
  keep: ReadonlySet<ServiceSettingsField> = new Set(),
): SettingsRecord {
  const next: SettingsRecord = JSON.parse(JSON.stringify(record)) as SettingsRecord;
  next.preferences.language = LANGUAGE;
  next.preferences.timezone = TIMEZONE;
  if (!answer) return next;
  const has = (field: ServiceSettingsField) => !keep.has(field) && answer[field] !== undefined;
  if (has('work_time_start') && has('work_time_end')) {
    next.preferences.workHours = normalizeWorkHours({
      days: record.preferences.workHours.days,
      segments: [{ start: answer.work_time_start, end: answer.work_time_end }],
    });
  }
  if (has('floating_card_enabled') && typeof answer.floating_card_enabled === 'boolean') next.app.floatingCards = answer.floating_card_enabled;
  if (has('auto_update_enabled') && typeof answer.auto_update_enabled === 'boolean') next.app.autoUpdate = answer.auto_update_enabled;
  if (!keep.has('global_shortcut')) next.app.commandBarShortcut = shortcutOrDefault(answer.global_shortcut);
  if (has('default_reminder_minutes')) next.notifications.defaultLeadTime = normalizeLeadTime(answer.default_reminder_minutes);
  if (has('reminder_sound')) {
    next.notifications.soundTone = normalizeSoundTone(answer.reminder_sound);
    next.notifications.sound = next.notifications.soundTone !== 'silent';
  }
  return next;
}
