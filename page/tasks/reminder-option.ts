// Reminder options: what the page offers, what the service stores, and the settings' default lead.
import { validSeconds } from './schedule-rule';
import { ownEntry, type ReminderType } from './task-vocabulary';

export interface ServiceReminder {
  method: string;
  remind_at: number | null;
}

const LEAD_SECONDS: Partial<Record<ReminderType, number>> = {
  '10min': 10 * 60,
  '30min': 30 * 60,
  '1day': 24 * 3600,
  '1week': 168 * 3600,
  '1month': 720 * 3600,
};

const nowSeconds = () => Math.floor(Date.now() / 1000);

/** The service reminder for an option, or null when the option gives none. */
export function reminderToService(type: ReminderType, dueAt: unknown, now = nowSeconds()): ServiceReminder | null {
  if (type === 'due') {
    const due = validSeconds(dueAt);
    return due === null ? null : { method: 'app', remind_at: due };
  }
  const lead = ownEntry(LEAD_SECONDS, type);
  return lead === undefined ? null : { method: 'app', remind_at: now + lead };
}

/** The page's option for a service reminder; a reminder at the due time (within 1 s) is "due". */
export function reminderFromService(reminder: unknown, dueAt: unknown, now = nowSeconds()): ReminderType {
  if (reminder === null || typeof reminder !== 'object') return 'due';
  const { method, remind_at: remindAtValue } = reminder as Record<string, unknown>;
  const remindAt = validSeconds(remindAtValue);
  if (method === 'none' || remindAt === null) return 'due';
  const due = validSeconds(dueAt);
  if (due !== null && Math.abs(remindAt - due) <= 1) return 'due';
  const ahead = remindAt - now;
  if (ahead <= 600) return '10min';
  if (ahead <= 1800) return '30min';
  if (ahead <= 86400) return '1day';
  if (ahead <= 604800) return '1week';
  return '1month';
}

export type DefaultReminderLead = 'due' | '30min' | 'today-18' | '1day' | '1week' | '1month' | 'none';

export const DEFAULT_LEAD_MINUTES: Record<DefaultReminderLead, number> = {
  due: 0,
  '30min': 30,
  'today-18': 1080,
  '1day': 1440,
  '1week': 10080,
  '1month': 43200,
  none: 0,
};

/** The reminder option that a default lead in minutes stands for. */
export function reminderTypeForLeadMinutes(minutes: unknown): ReminderType {
  if (minutes === null || minutes === undefined || minutes === '' || minutes === 'none') return 'due';
  const lead = Number(minutes);
  if (!Number.isFinite(lead) || lead <= 0) return 'due';
  if (lead === 1080) return 'today-18';
  if (lead <= 30) return '30min';
  if (lead <= 1440) return '1day';
  if (lead <= 10080) return '1week';
  return '1month';
}
