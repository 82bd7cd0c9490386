import { type AgentCall, isJsonObject, listOf, objectOf, textOf } from "./agent-call.js";
import type { ReminderType, SentenceDefaults } from "./task-sentence.js";

/** A task of the context, draft or stored, as the matching and checking rules need it. */
export interface ContextTask {
  id: string;
  title: string;
  source: "draft" | "persisted";
  startAt: number | null;
  dueAt: number | null;
  startAtText: string;
  dueAtText: string;
  startDate: string;
  group: string;
  status: string;
  subtasks: Array<{ title: string; completed: boolean }>;
  /** For drafts: the stored task it changes, and whether it is already applied. */
  remoteTaskId: string;
  applied: boolean;
}

function timeOf(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : null;
}

function readTasks(value: unknown, source: ContextTask["source"]): ContextTask[] {
  return listOf(value)
    .filter(isJsonObject)
    .map((task) => ({
      id: textOf(task.id),
      title: textOf(task.title),
      source,
      startAt: timeOf(task.startAt),
      dueAt: timeOf(task.dueAt),
      startAtText: textOf(task.startAtText),
      dueAtText: textOf(task.dueAtText),
      startDate: textOf(task.startDate),
      group: textOf(task.group),
      status: textOf(task.status),
      subtasks: listOf(task.subtasks)
        .filter(isJsonObject)
        .map((subtask) => ({ title: textOf(subtask.name) || textOf(subtask.title), completed: subtask.completed === true }))
        .filter((subtask) => subtask.title !== ""),
      remoteTaskId: textOf(task.remoteTaskId),
      applied: source === "persisted" || task.applied === true,
    }))
    .filter((task) => task.id !== "" || task.title !== "");
}

export function draftTasksOf(call: AgentCall): ContextTask[] {
  return readTasks(call.context.draftTasks, "draft");
}

export function persistedTasksOf(call: AgentCall): ContextTask[] {
  return readTasks(call.context.persistedTasks, "persisted");
}

const REMINDER_TYPES: readonly ReminderType[] = ["due", "10min", "30min", "today-18", "1day", "1week", "1month"];

function minutesOf(text: string, fallback: number): number {
  const match = /^(\d{1,2}):(\d{2})$/.exec(text);
  return match ? Number(match[1]) * 60 + Number(match[2]) : fallback;
}

/** The user's reminder and working-time preferences from the context, with the product defaults. */
export function sentenceDefaultsOf(call: AgentCall): SentenceDefaults {
  const preferences = objectOf(call.context.userPreferences);
  const work = objectOf(preferences.workTimePreference);
  const reminder = textOf(objectOf(preferences.defaultReminderPreference).reminderTypeForNewTodos);
  return {
    reminderType: (REMINDER_TYPES as readonly string[]).includes(reminder) ? (reminder as ReminderType) : "due",
    workdayStart: minutesOf(textOf(work.defaultStartTimeWhenUserAsksForAWorkBlock), 9 * 60),
    onlyDateDue: minutesOf(textOf(work.defaultDueTimeWhenOnlyDateIsGiven), 18 * 60),
  };
}

/** The group new tasks go to: "今日任务" when the user has it, else the first group offered. */
export function defaultGroupOf(call: AgentCall): string {
  const groups = listOf(objectOf(objectOf(call.context.taskFieldSchema).outputTaskFields).group).map(textOf).filter(Boolean);
  return groups.includes("今日任务") || groups.length === 0 ? "今日任务" : groups[0];
}

const squeeze = (text: string) => text.replace(/[\s，,。.！!？?；;、「」“”"']/g, "").toLowerCase();

/**
 * The tasks an input names: a task matches when its title appears in the input, or the input's
 * target hint appears in its title. Drafts first: only when no draft matches are stored tasks looked at.
 */
export function matchTasks(call: AgentCall, input: string, hint: string): ContextTask[] {
  const text = squeeze(input);
  const wanted = squeeze(hint);
  const matches = (task: ContextTask) => {
    const title = squeeze(task.title);
    return title.length > 0 && (text.includes(title) || (wanted.length >= 2 && (title.includes(wanted) || wanted.includes(title))));
  };
  // A title named exactly wins over titles that merely contain the words.
  const exact = (task: ContextTask) => squeeze(task.title) === wanted;
  for (const tasks of [draftTasksOf(call), persistedTasksOf(call)]) {
    const found = tasks.filter(matches);
    const exactly = found.filter(exact);
    if (exactly.length > 0) return exactly;
    if (found.length > 0) return found;
  }
  return [];
}
