import crypto from "node:crypto";
import type { Executor } from "../db/database.js";
import type { TodoRow } from "../db/schema.js";
import { badRequest, notFound } from "../http/envelope.js";
import { requiredText } from "../http/text.js";
import { normaliseRepeatRule } from "./repeat/rule.js";

export const PRIORITIES = ["urgent", "high", "medium", "low"] as const;
export const MANUAL_STATUSES = ["none", "blocked", "canceled"] as const;

const time = { type: ["integer", "null"], minimum: 0, maximum: 2 ** 40 };
const longText = { type: ["string", "null"], maxLength: 20_000 };

export const subtaskListSchema = {
  type: "array",
  maxItems: 200,
  items: {
    type: "object",
    required: ["name"],
    properties: {
      id: { type: ["string", "null"], maxLength: 64 },
      name: { type: "string", maxLength: 500 },
      completed: { type: "boolean" },
    },
  },
};

/** The writable fields of a to-do; creation requires a name, changes may send any subset. */
export const todoFieldProperties = {
  name: { type: "string", minLength: 1, maxLength: 500 },
  description: longText,
  raw_input: longText,
  source: { type: ["string", "null"], maxLength: 64 },
  priority: { type: "string", enum: [...PRIORITIES] },
  manual_status: { type: "string", enum: [...MANUAL_STATUSES] },
  start_at: time,
  due_at: time,
  collapsed: { type: "boolean" },
  group_id: { type: ["string", "null"], maxLength: 64 },
  reminder: {
    type: ["object", "null"],
    required: ["method"],
    properties: { method: { type: "string", enum: ["app", "none"] }, remind_at: time },
  },
  repeat_rule: { type: ["object", "null"] },
  subtasks: subtaskListSchema,
} as const;

export const participantIdsSchema = { type: "array", maxItems: 50, items: { type: "string", maxLength: 64 } } as const;

export interface SubtaskInput {
  id?: string | null;
  name: string;
  completed?: boolean;
}

export interface TodoFields {
  name?: string;
  description?: string | null;
  raw_input?: string | null;
  source?: string | null;
  priority?: (typeof PRIORITIES)[number];
  manual_status?: (typeof MANUAL_STATUSES)[number];
  start_at?: number | null;
  due_at?: number | null;
  collapsed?: boolean;
  group_id?: string | null;
  reminder?: { method: "app" | "none"; remind_at?: number | null } | null;
  repeat_rule?: Record<string, unknown> | null;
  subtasks?: SubtaskInput[];
}

type RowChanges = Partial<Omit<TodoRow, "id" | "user_id" | "created_at">>;

/**
 * Whether a repeat rule sent with a change is the one already stored. Pages send the whole
 * to-do back on every edit; an unchanged rule must keep the occurrences' completion states.
 */
export function sameRepeatRule(sent: Record<string, unknown> | null, stored: string | null): boolean {
  if (sent === null || stored === null) return sent === stored;
  return JSON.stringify(normaliseRepeatRule(sent)) === stored;
}

/** The instant a repeat rule counts from: the start, else the due time, else the creation. */
function ruleAnchor(start: number | null, due: number | null, createdAt: number): number {
  return start ?? due ?? createdAt;
}

/** Turns the fields a request sent into column values; fields not sent stay untouched. */
export function rowChanges(fields: TodoFields, current: Pick<TodoRow, "start_at" | "due_at" | "created_at">): RowChanges {
  const changes: RowChanges = {};
  if (fields.name !== undefined) {
    changes.name = requiredText(fields.name, "name");
  }
  if (fields.description !== undefined) changes.description = fields.description;
  if (fields.raw_input !== undefined) changes.raw_input = fields.raw_input;
  if (fields.source !== undefined) changes.source = fields.source?.trim() || "manual";
  if (fields.priority !== undefined) changes.priority = fields.priority;
  if (fields.manual_status !== undefined) changes.manual_status = fields.manual_status;
  if (fields.start_at !== undefined) changes.start_at = fields.start_at;
  if (fields.due_at !== undefined) changes.due_at = fields.due_at;
  if (fields.group_id !== undefined) changes.group_id = fields.group_id;
  if (fields.collapsed !== undefined) changes.collapsed = fields.collapsed ? 1 : 0;
  if (fields.reminder !== undefined) {
    changes.reminder_method = fields.reminder?.method ?? null;
    changes.reminder_at = fields.reminder?.method === "app" ? (fields.reminder.remind_at ?? null) : null;
  }
  const startAt = changes.start_at !== undefined ? changes.start_at : current.start_at;
  const dueAt = changes.due_at !== undefined ? changes.due_at : current.due_at;
  if (startAt !== null && dueAt !== null && dueAt < startAt) {
    throw badRequest("INVALID_REQUEST", "due_at must not be before start_at");
  }
  if (fields.repeat_rule !== undefined) {
    const rule = fields.repeat_rule === null ? null : normaliseRepeatRule(fields.repeat_rule);
    const until = rule?.repeat_rule.ends.type === "until" ? rule.repeat_rule.ends.until_at : null;
    if (until !== null && until < ruleAnchor(startAt, dueAt, current.created_at)) {
      throw badRequest("INVALID_REPEAT_RULE", "the rule ends before the to-do starts");
    }
    changes.repeat_type = rule?.repeat_type ?? null;
    changes.repeat_rule = rule ? JSON.stringify(rule) : null;
    changes.repeat_rule_id = rule ? crypto.randomUUID() : null;
  }
  return changes;
}

/** A to-do may only be filed in one of its owner's groups. */
export async function checkGroup(db: Executor, ownerId: string, groupId: string | null | undefined): Promise<void> {
  if (groupId === undefined || groupId === null) return;
  const group = await db
    .selectFrom("todo_groups")
    .select("id")
    .where("id", "=", groupId)
    .where("user_id", "=", ownerId)
    .where("deleted_at", "is", null)
    .executeTakeFirst();
  if (!group) throw notFound("group");
}
