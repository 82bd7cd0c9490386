// The reminder occurrences the native scheduler hands to the reminder window.

export interface TaskReminderPayload {
  id: string;
  todoId: string;
  /** "start", "due" or "overdue"; "deadline" is treated like "overdue". */
  kind: string;
  label: string;
  time: string;
  title: string;
  priority: string;
  priorityLabel: string;
  advice: string;
  /** Unix seconds. */
  triggerAt: number;
}

const TEXT_KEYS = ['id', 'todoId', 'kind', 'label', 'time', 'title', 'priority', 'priorityLabel', 'advice'] as const;

export function isTaskReminderPayload(value: unknown): value is TaskReminderPayload {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return TEXT_KEYS.every((key) => typeof record[key] === 'string') && typeof record.triggerAt === 'number';
}

/** The payloads of a batch; anything else in it is dropped, since it could not be snoozed back. */
export function readReminderBatch(value: unknown): TaskReminderPayload[] {
  return Array.isArray(value) ? value.filter(isTaskReminderPayload) : [];
}

/** Overdue reminders are the urgent ones: the alarm icon and the danger colour. */
export function isOverdueKind(kind: string): boolean {
  return kind === 'overdue' || kind === 'deadline';
}
