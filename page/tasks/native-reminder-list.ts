// The list of to-dos the native reminder scheduler watches. Only the main window sends it.
import { MAIN_WINDOW_LABEL, currentWindowLabel, syncTaskReminders } from '../foundation/native-bridge';
import { sameData } from './same-data';
import type { ServiceTodo } from './task-record';
import { isOccurrence, todoKey } from './todo-cache';

const isSet = (value: unknown) => value !== null && value !== undefined && value !== '' && value !== false;

function completedByUser(todo: ServiceTodo, userId: string | null): boolean {
  const isOwner = userId === null || !todo.user_id || todo.user_id === userId;
  if (isOwner) return todo.completed === true || isSet(todo.occurrence_completed_at ?? todo.completed_at);
  const mine = (todo.participants ?? []).find((participant) => (participant.user?.id ?? participant.user_id) === userId);
  return mine?.completed === true;
}

function isCanceled(todo: ServiceTodo): boolean {
  return (todo.occurrence_manual_status ?? todo.manual_status) === 'canceled' || todo.display_status === 'canceled';
}

/** A repeating task's template; the native side must only see its occurrences. */
export function isRepeatingTemplate(todo: ServiceTodo): boolean {
  if (isOccurrence(todo)) return false;
  const repeatType = todo.repeat_rule?.repeat_type;
  return isSet(todo.repeat_rule_id) || (typeof repeatType === 'string' && repeatType !== '' && repeatType !== 'none');
}

/** The record's field when it holds something; absent, null, false and empty lists are left out. */
function setField(record: Record<string, unknown>, key: string, value: unknown): void {
  if (value === null || value === undefined || value === false) return;
  if (Array.isArray(value) && value.length === 0) return;
  record[key] = value;
}

/**
 * The fields the native scheduler reads, and only those that are set (it reads an absent field as
 * unset): a list of thousands crosses the bridge and is decoded on every sync, and descriptions,
 * participants, repeat rules or rows of nulls would only weigh.
 */
function reminderFields(todo: ServiceTodo): ServiceTodo {
  const record: Record<string, unknown> = { id: todo.id, name: todo.name };
  setField(record, 'display_status', todo.display_status);
  setField(record, 'priority', todo.priority);
  setField(record, 'completed', todo.completed === true);
  setField(record, 'completed_at', todo.completed_at);
  setField(record, 'deleted_at', todo.deleted_at);
  setField(record, 'start_at', todo.start_at);
  setField(record, 'due_at', todo.due_at);
  if (todo.reminder) {
    const reminder: Record<string, unknown> = {};
    setField(reminder, 'method', todo.reminder.method);
    setField(reminder, 'remind_at', todo.reminder.remind_at);
    record.reminder = reminder;
  }
  const subtasks = (Array.isArray(todo.subtasks) ? todo.subtasks : []).map((subtask) => {
    const fields: Record<string, unknown> = {};
    setField(fields, 'completed', subtask.completed === true);
    setField(fields, 'completed_at', subtask.completed_at);
    setField(fields, 'deleted_at', subtask.deleted_at);
    return fields;
  });
  setField(record, 'subtasks', subtasks);
  return record as unknown as ServiceTodo;
}

/** The records to send: active, not canceled, no templates; occurrences under their own key and reminder time. */
export function nativeReminderTodos(records: readonly ServiceTodo[], userId: string | null): ServiceTodo[] {
  return records
    .filter((todo) => !isSet(todo.deleted_at) && !completedByUser(todo, userId) && !isCanceled(todo) && !isRepeatingTemplate(todo))
    .map((todo) => {
      if (!isOccurrence(todo)) return reminderFields(todo);
      const remindAt = todo.occurrence_reminder_at;
      return reminderFields({
        ...todo,
        id: todoKey(todo),
        completed_at: todo.occurrence_completed_at ?? null,
        reminder: isSet(remindAt) ? { method: todo.reminder?.method || 'app', remind_at: remindAt } : null,
      });
    });
}

let chain: Promise<void> = Promise.resolve();
// The list the native side last took, as sent: most syncs follow a change that leaves the
// reminders' fields as they were, and the native side has nothing to do for an equal list.
let lastTaken: ServiceTodo[] | null = null;

/** Sends the list; calls run one after another so the native side never sees an older list last. */
export function syncNativeReminders(records: readonly ServiceTodo[], userId: string | null): Promise<void> {
  if (currentWindowLabel() !== MAIN_WINDOW_LABEL) return chain;
  const todos = nativeReminderTodos(records, userId);
  chain = chain
    .then(async () => {
      if (lastTaken !== null && sameData(todos, lastTaken)) return;
      // Unknown until it answers: a failed sync leaves nothing to compare with, so the next sends.
      lastTaken = null;
      // The bridge logs a failure as "[task-reminder] sync native reminders failed".
      if (await syncTaskReminders(todos)) lastTaken = todos;
    })
    .catch(() => undefined);
  return chain;
}
