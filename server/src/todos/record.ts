import type { Executor } from "../db/database.js";
import type { TodoOccurrenceRow, TodoRow, TodoSubtaskRow } from "../db/schema.js";
import { userSummary } from "../accounts/users.js";
import { mapInSlices } from "../event-loop.js";
import { nextOccurrence, occurrencesBetween, type RepeatSchedule } from "./repeat/occurrences.js";
import type { RepeatRule } from "./repeat/rule.js";
import { instantOf, localDay } from "./repeat/zoned-time.js";

export interface SubtaskRecord {
  id: string;
  name: string;
  completed: boolean;
  completed_at: number | null;
  sort_order: number;
  deleted_at: number | null;
}

export interface ParticipantRecord {
  user_id: string;
  user: { id: string; nickname: string; avatar: string };
  nickname: string;
  avatar: string;
  completed: boolean;
  completed_at: number | null;
}

export interface TodoRecord {
  id: string;
  user_id: string;
  name: string;
  description: string | null;
  raw_input: string | null;
  source: string;
  priority: string;
  start_at: number | null;
  due_at: number | null;
  created_at: number;
  updated_at: number;
  deleted_at: number | null;
  completed: boolean;
  completed_at: number | null;
  manual_status: string;
  display_status: string;
  collapsed: boolean;
  group_id: string | null;
  group: string | null;
  viewer_role: "owner" | "participant";
  owner: { id: string; nickname: string; avatar: string };
  participants: ParticipantRecord[];
  reminder: { method: string; remind_at: number | null } | null;
  repeat_rule: RepeatRule | null;
  repeat_rule_id: string | null;
  next_repeat_occurrence: TodoRecord | null;
  is_repeat_occurrence: boolean;
  template_todo_id: string | null;
  occurrence_at: number | null;
  occurrence_reminder_at: number | null;
  occurrence_completed_at: number | null;
  occurrence_manual_status: string | null;
  subtasks: SubtaskRecord[];
}

/** What a record needs beyond its own row, loaded once for a whole list. */
export interface RecordContext {
  viewerId: string;
  now: number;
  groups: Map<string, string>;
  owners: Map<string, { id: string; nickname: string; avatar: string; timezone: string }>;
  participants: Map<string, ParticipantRecord[]>;
  subtasks: Map<string, SubtaskRecord[]>;
  occurrences: Map<string, Map<number, TodoOccurrenceRow>>;
}

function groupBy<T>(items: T[], key: (item: T) => string): Map<string, T[]> {
  const map = new Map<string, T[]>();
  for (const item of items) {
    const list = map.get(key(item));
    if (list) list.push(item);
    else map.set(key(item), [item]);
  }
  return map;
}

export function subtaskRecord(row: TodoSubtaskRow): SubtaskRecord {
  return {
    id: row.id,
    name: row.name,
    completed: row.completed === 1,
    completed_at: row.completed_at,
    sort_order: row.sort_order,
    deleted_at: row.deleted_at,
  };
}

export async function loadRecordContext(db: Executor, viewerId: string, now: number, rows: TodoRow[]): Promise<RecordContext> {
  const context: RecordContext = {
    viewerId,
    now,
    groups: new Map(),
    owners: new Map(),
    participants: new Map(),
    subtasks: new Map(),
    occurrences: new Map(),
  };
  if (rows.length === 0) return context;
  const todoIds = rows.map((row) => row.id);
  const groupIds = [...new Set(rows.map((row) => row.group_id).filter((id): id is string => id !== null))];
  const ownerIds = [...new Set(rows.map((row) => row.user_id))];
  const repeatingIds = rows.filter((row) => row.repeat_rule !== null).map((row) => row.id);

  const [groups, owners, participants, subtasks, occurrences] = await Promise.all([
    groupIds.length ? db.selectFrom("todo_groups").select(["id", "name"]).where("id", "in", groupIds).execute() : [],
    db.selectFrom("users").select(["id", "nickname", "avatar", "timezone"]).where("id", "in", ownerIds).execute(),
    db
      .selectFrom("todo_participants")
      .innerJoin("users", "users.id", "todo_participants.user_id")
      .select([
        "todo_participants.todo_id",
        "todo_participants.user_id",
        "todo_participants.completed",
        "todo_participants.completed_at",
        "users.nickname",
        "users.avatar",
      ])
      .where("todo_participants.todo_id", "in", todoIds)
      .orderBy("todo_participants.created_at")
      .orderBy("todo_participants.user_id")
      .execute(),
    db
      .selectFrom("todo_subtasks")
      .selectAll()
      .where("todo_id", "in", todoIds)
      .where("deleted_at", "is", null)
      .orderBy("sort_order")
      .orderBy("id")
      .execute(),
    repeatingIds.length ? db.selectFrom("todo_occurrences").selectAll().where("todo_id", "in", repeatingIds).execute() : [],
  ]);
  for (const group of groups) context.groups.set(group.id, group.name);
  for (const owner of owners) context.owners.set(owner.id, owner);
  for (const [todoId, list] of groupBy(participants, (row) => row.todo_id)) {
    context.participants.set(
      todoId,
      list.map((row) => ({
        user_id: row.user_id,
        user: userSummary({ id: row.user_id, nickname: row.nickname, avatar: row.avatar }),
        nickname: row.nickname,
        avatar: row.avatar,
        completed: row.completed === 1,
        completed_at: row.completed_at,
      })),
    );
  }
  for (const [todoId, list] of groupBy(subtasks, (row) => row.todo_id)) context.subtasks.set(todoId, list.map(subtaskRecord));
  for (const [todoId, list] of groupBy(occurrences, (row) => row.todo_id)) {
    context.occurrences.set(todoId, new Map(list.map((row) => [row.occurrence_at, row])));
  }
  return context;
}

export function displayStatus(state: {
  manualStatus: string;
  completed: boolean;
  startAt: number | null;
  dueAt: number | null;
  now: number;
}): string {
  if (state.manualStatus === "canceled") return "canceled";
  if (state.completed) return "completed";
  if (state.manualStatus === "blocked") return "blocked";
  if (state.dueAt !== null && state.dueAt < state.now) return "overdue";
  if (state.startAt !== null && state.startAt <= state.now) return "in_progress";
  return "not_started";
}

/** The instant the rule counts from: the start, else the due time, else the creation. */
function anchorOf(row: TodoRow): number {
  return row.start_at ?? row.due_at ?? row.created_at;
}

export function scheduleOf(row: TodoRow, zone: string): RepeatSchedule | null {
  if (row.repeat_rule === null) return null;
  return { rule: JSON.parse(row.repeat_rule) as RepeatRule, anchor: anchorOf(row), zone };
}

export function ownerZone(row: TodoRow, context: RecordContext): string {
  return context.owners.get(row.user_id)?.timezone ?? "Asia/Shanghai";
}

function baseRecord(row: TodoRow, context: RecordContext): TodoRecord {
  const owner = context.owners.get(row.user_id);
  const isOwner = row.user_id === context.viewerId;
  return {
    id: row.id,
    user_id: row.user_id,
    name: row.name,
    description: row.description,
    raw_input: row.raw_input,
    source: row.source,
    priority: row.priority,
    start_at: row.start_at,
    due_at: row.due_at,
    created_at: row.created_at,
    updated_at: row.updated_at,
    deleted_at: row.deleted_at,
    completed: row.completed === 1,
    completed_at: row.completed_at,
    manual_status: row.manual_status,
    display_status: displayStatus({
      manualStatus: row.manual_status,
      completed: row.completed === 1,
      startAt: row.start_at,
      dueAt: row.due_at,
      now: context.now,
    }),
    collapsed: row.collapsed === 1,
    // Groups are the owner's own filing; a participant sees the to-do without them.
    group_id: isOwner ? row.group_id : null,
    group: isOwner && row.group_id ? (context.groups.get(row.group_id) ?? null) : null,
    viewer_role: isOwner ? "owner" : "participant",
    owner: owner ? userSummary(owner) : { id: row.user_id, nickname: "", avatar: "" },
    participants: context.participants.get(row.id) ?? [],
    reminder: row.reminder_method ? { method: row.reminder_method, remind_at: row.reminder_at } : null,
    repeat_rule: row.repeat_rule ? (JSON.parse(row.repeat_rule) as RepeatRule) : null,
    repeat_rule_id: row.repeat_rule_id,
    next_repeat_occurrence: null,
    is_repeat_occurrence: false,
    template_todo_id: null,
    occurrence_at: null,
    occurrence_reminder_at: null,
    occurrence_completed_at: null,
    occurrence_manual_status: null,
    subtasks: context.subtasks.get(row.id) ?? [],
  };
}

/** One occurrence of a repeating to-do: the template's fields moved to the occurrence's time. */
export function occurrenceRecord(row: TodoRow, context: RecordContext, occurrenceAt: number): TodoRecord {
  const template = baseRecord(row, context);
  const state = context.occurrences.get(row.id)?.get(occurrenceAt);
  const shift = occurrenceAt - anchorOf(row);
  const startAt = row.start_at === null ? null : row.start_at + shift;
  const dueAt = row.due_at === null ? null : row.due_at + shift;
  const completedAt = state?.completed_at ?? null;
  const manualStatus = state?.manual_status ?? null;
  const reminderAt =
    row.reminder_method === "app" && row.reminder_at !== null ? row.reminder_at + shift : null;
  return {
    ...template,
    start_at: startAt,
    due_at: dueAt,
    completed: completedAt !== null,
    completed_at: completedAt,
    display_status: displayStatus({
      manualStatus: manualStatus ?? row.manual_status,
      completed: completedAt !== null,
      startAt,
      dueAt,
      now: context.now,
    }),
    is_repeat_occurrence: true,
    template_todo_id: row.id,
    occurrence_at: occurrenceAt,
    occurrence_reminder_at: reminderAt,
    occurrence_completed_at: completedAt,
    occurrence_manual_status: manualStatus,
  };
}

/** The start of the viewer's current day in the zone. */
export function startOfToday(now: number, zone: string): number {
  return instantOf(localDay(now, zone), 0, 0, 0, zone);
}

export function todoRecord(row: TodoRow, context: RecordContext): TodoRecord {
  const record = baseRecord(row, context);
  const zone = ownerZone(row, context);
  const schedule = scheduleOf(row, zone);
  if (schedule && row.deleted_at === null) {
    const done = context.occurrences.get(row.id);
    // Completed and canceled occurrences are settled; the next one is the first still to do.
    const settled = (at: number) => {
      const state = done?.get(at);
      return state !== undefined && (state.completed_at !== null || state.manual_status === "canceled");
    };
    const next = nextOccurrence(schedule, startOfToday(context.now, zone), settled);
    if (next !== null) record.next_repeat_occurrence = occurrenceRecord(row, context, next);
  }
  return record;
}

export function occurrenceRecordsBetween(row: TodoRow, context: RecordContext, from: number, to: number): TodoRecord[] {
  const schedule = scheduleOf(row, ownerZone(row, context));
  if (!schedule) return [];
  return occurrencesBetween(schedule, from, to).map((at) => occurrenceRecord(row, context, at));
}

export async function buildRecords(db: Executor, viewerId: string, now: number, rows: TodoRow[]): Promise<TodoRecord[]> {
  const context = await loadRecordContext(db, viewerId, now, rows);
  return mapInSlices(rows, (row) => todoRecord(row, context));
}

export async function buildRecord(db: Executor, viewerId: string, now: number, row: TodoRow): Promise<TodoRecord> {
  return (await buildRecords(db, viewerId, now, [row]))[0];
}
