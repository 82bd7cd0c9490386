// The user's preferences the agents must respect, read from the settings profile: working days
// and hours, and the reminder lead for new tasks.
import { readJson } from '../foundation/storage';
import { SETTINGS_PROFILE_KEY } from '../foundation/storage-keys';
import { reminderTypeForLeadMinutes } from '../tasks/reminder-option';
import { REMINDER_LABELS, ownEntry, type ReminderType } from '../tasks/task-vocabulary';
import { REMINDER_PREFERENCE_DESCRIPTION, WORK_TIME_PREFERENCE_DESCRIPTION } from './instructions';

export interface TimeSegment {
  start: string;
  end: string;
}

export interface UserPreferences {
  workTimePreference: {
    description: string;
    days: string[];
    segments: TimeSegment[];
    defaultDueTimeWhenOnlyDateIsGiven: string;
    defaultStartTimeWhenUserAsksForAWorkBlock: string;
  };
  defaultReminderPreference: {
    description: string;
    savedValue: string;
    label: string;
    reminderTypeForNewTodos: ReminderType;
  };
}

const DAY_NAMES_BY_CODE: ReadonlyArray<readonly [string, string]> = [
  ['1', '周一'],
  ['2', '周二'],
  ['3', '周三'],
  ['4', '周四'],
  ['5', '周五'],
  ['6', '周六'],
  ['0', '周日'],
];
const DEFAULT_DAY_CODES = ['1', '2', '3', '4', '5'];
const DEFAULT_START = '09:00';
const DEFAULT_END = '18:00';

const field = (value: unknown, name: string): unknown =>
  value !== null && typeof value === 'object' ? (value as Record<string, unknown>)[name] : undefined;

/** "H:MM" or "HH:MM" within a day, written as "HH:MM"; null otherwise. */
export function clockText(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const match = /^(\d{1,2}):(\d{2})$/.exec(value.trim());
  if (!match) return null;
  const [hour, minute] = [Number(match[1]), Number(match[2])];
  if (hour > 23 || minute > 59) return null;
  return `${String(hour).padStart(2, '0')}:${match[2]}`;
}

function workDays(value: unknown): string[] {
  const codes = Array.isArray(value) ? value.map((code) => String(code)) : [];
  const days = DAY_NAMES_BY_CODE.filter(([code]) => codes.includes(code)).map(([, name]) => name);
  return days.length > 0 ? days : DAY_NAMES_BY_CODE.filter(([code]) => DEFAULT_DAY_CODES.includes(code)).map(([, name]) => name);
}

/** Segments as stored; an invalid time takes the default, a segment that does not move forward is dropped. */
export function workSegments(value: unknown): TimeSegment[] {
  if (!Array.isArray(value) || value.length === 0) return [{ start: DEFAULT_START, end: DEFAULT_END }];
  return value
    .map((segment) => ({
      start: clockText(field(segment, 'start')) ?? DEFAULT_START,
      end: clockText(field(segment, 'end')) ?? DEFAULT_END,
    }))
    .filter((segment) => segment.start < segment.end);
}

function reminderTypeOfLead(savedValue: string): ReminderType {
  if (ownEntry(REMINDER_LABELS, savedValue) !== undefined) return savedValue as ReminderType;
  return reminderTypeForLeadMinutes(savedValue);
}

export function userPreferencesFromProfile(profile: unknown): UserPreferences {
  const workHours = field(field(profile, 'preferences'), 'workHours');
  const segments = workSegments(field(workHours, 'segments'));
  const lead = field(field(profile, 'notifications'), 'defaultLeadTime');
  const savedValue = typeof lead === 'string' && lead.trim() !== '' ? lead.trim() : typeof lead === 'number' ? String(lead) : 'due';
  const reminderType = reminderTypeOfLead(savedValue);
  return {
    workTimePreference: {
      description: WORK_TIME_PREFERENCE_DESCRIPTION,
      days: workDays(field(workHours, 'days')),
      segments,
      defaultDueTimeWhenOnlyDateIsGiven: segments[segments.length - 1]?.end ?? DEFAULT_END,
      defaultStartTimeWhenUserAsksForAWorkBlock: segments[0]?.start ?? DEFAULT_START,
    },
    defaultReminderPreference: {
      description: REMINDER_PREFERENCE_DESCRIPTION,
      savedValue,
      label: REMINDER_LABELS[reminderType],
      reminderTypeForNewTodos: reminderType,
    },
  };
}

export function loadUserPreferences(): UserPreferences {
  return userPreferencesFromProfile(readJson<unknown>(SETTINGS_PROFILE_KEY, null));
}
