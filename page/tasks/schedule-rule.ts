// Completes a task's schedule: every task has a start and a due, in Unix seconds.

export const DEFAULT_START_HOUR = 9;
export const DEFAULT_DUE_HOUR = 18;
export const DEFAULT_LENGTH_SECONDS = 60 * 60;

export interface Schedule {
  startAt: number;
  dueAt: number;
}

/** A usable time in seconds (rounded down), or null for absent, non-finite or non-positive values. */
export function validSeconds(value: unknown): number | null {
  const number = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(number) && number > 0 ? Math.floor(number) : null;
}

/** The local time `hour`:00:00 of the day holding `seconds`, in seconds. */
export function atHourOfDay(seconds: number, hour: number): number {
  const date = new Date(seconds * 1000);
  date.setHours(hour, 0, 0, 0);
  return Math.floor(date.getTime() / 1000);
}

/**
 * Completes start and due. `referenceSeconds` names the day used when both are missing (the
 * task's creation time where known), else today.
 */
export function completeSchedule(start: unknown, due: unknown, referenceSeconds?: unknown): Schedule {
  const startAt = validSeconds(start);
  const dueAt = validSeconds(due);
  if (startAt !== null && dueAt !== null && dueAt > startAt) return { startAt, dueAt };
  if (startAt !== null) return { startAt, dueAt: startAt + DEFAULT_LENGTH_SECONDS };
  if (dueAt !== null) {
    const morning = atHourOfDay(dueAt, DEFAULT_START_HOUR);
    return { startAt: morning < dueAt ? morning : dueAt - DEFAULT_LENGTH_SECONDS, dueAt };
  }
  const reference = validSeconds(referenceSeconds) ?? Math.floor(Date.now() / 1000);
  return { startAt: atHourOfDay(reference, DEFAULT_START_HOUR), dueAt: atHourOfDay(reference, DEFAULT_DUE_HOUR) };
}
