// "帮我执行" requests handed from a small window to the main window's assistant: a one-shot record
// in local storage (seen by the main window through the storage change) and a page event.
import { writeJson } from '../foundation/storage';
import { DOTODO_REQUEST_KEY } from '../foundation/storage-keys';
import type { TaskReminderPayload } from './task-reminder';

export const DOTODO_REQUEST_EVENT = 'quorvel:dotodo-request';

export interface DotodoRequest {
  id: string;
  /** Milliseconds. */
  createdAt: number;
  entry: 'today_task' | 'task_detail' | 'task_card';
  task: Record<string, unknown>;
}

export function reminderDotodoRequest(reminder: TaskReminderPayload, nowMs: number): DotodoRequest {
  return {
    id: `dotodo_reminder_${reminder.id}_${nowMs}`,
    createdAt: nowMs,
    entry: 'task_detail',
    task: {
      title: reminder.title,
      label: reminder.label,
      time: reminder.time,
      priority: reminder.priority,
      advice: reminder.advice,
      source: '任务提醒',
    },
  };
}

export function sendDotodoRequest(request: DotodoRequest): void {
  writeJson(DOTODO_REQUEST_KEY, request);
  window.dispatchEvent(new CustomEvent(DOTODO_REQUEST_EVENT, { detail: request }));
}
