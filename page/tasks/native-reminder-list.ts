// The list of to-dos the native reminder scheduler watches. Only the main window sends it.
import { MAIN_WINDOW_LABEL, currentWindowLabel, syncTaskReminders } from '../foundation/native-bridge';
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

/**
 * The fields the native scheduler reads, and only those: a list of thousands crosses the bridge
 * and is decoded on every sync, and descriptions, participants or repeat rules would only weigh.
 */
function reminderFields(todo: ServiceTodo): ServiceTodo {
  return {
    id: todo.id,
    name: todo.name,
    display_status: todo.display_status ?? null,
    priority: todo.priority ?? null,
    completed: todo.completed === true,
    completed_at: todo.completed_at ?? null,
    deleted_at: todo.deleted_at ?? null,
    start_at: todo.start_at ?? null,
    due_at: todo.due_at ?? null,
    reminder: todo.reminder ? { method: todo.reminder.method ?? null, remind_at: todo.reminder.remind_at ?? null } : null,
    subtasks: (Array.isArray(todo.subtasks) ? todo.subtasks : []).map((subtask) => ({
      completed: subtask.completed === true,
      completed_at: subtask.completed_at ?? null,
      deleted_at: subtask.deleted_at ?? null,
    })),
  };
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

/** Sends the list; calls run one after another so the native side never sees an older list last. */
export function syncNativeReminders(records: readonly ServiceTodo[], userId: string | null): Promise<void> {
  if (currentWindowLabel() !== MAIN_WINDOW_LABEL) return chain;
  const todos = nativeReminderTodos(records, userId);
  // The bridge logs a failure as "[task-reminder] sync native reminders failed"; the chain goes on.
  chain = chain.then(() => syncTaskReminders(todos)).catch(() => undefined);
  return chain;
}
