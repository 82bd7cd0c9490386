// The answer schema of a to-do record (see record.ts): what the page receives, field by field.
import { flag, nullableText, nullableTime, number, okResponse, recordSchema, text, time } from "../http/response-schemas.js";

const person = recordSchema({ id: text, nickname: text, avatar: text });

const participant = recordSchema({
  user_id: text,
  user: person,
  nickname: text,
  avatar: text,
  completed: flag,
  completed_at: nullableTime,
});

export const subtaskSchema = recordSchema({
  id: text,
  name: text,
  completed: flag,
  completed_at: nullableTime,
  sort_order: number,
  deleted_at: nullableTime,
});

function todoFields(nextOccurrence: unknown) {
  return {
    id: text,
    user_id: text,
    name: text,
    description: nullableText,
    raw_input: nullableText,
    source: text,
    priority: text,
    start_at: nullableTime,
    due_at: nullableTime,
    created_at: time,
    updated_at: time,
    deleted_at: nullableTime,
    completed: flag,
    completed_at: nullableTime,
    manual_status: text,
    display_status: text,
    collapsed: flag,
    group_id: nullableText,
    group: nullableText,
    viewer_role: text,
    owner: person,
    participants: { type: "array", items: participant },
    reminder: { ...recordSchema({ method: text, remind_at: nullableTime }), type: ["object", "null"] },
    // The stored rule is the service's own normalised form; it is passed on whole.
    repeat_rule: { type: ["object", "null"], additionalProperties: true },
    repeat_rule_id: nullableText,
    next_repeat_occurrence: nextOccurrence,
    is_repeat_occurrence: flag,
    template_todo_id: nullableText,
    occurrence_at: nullableTime,
    occurrence_reminder_at: nullableTime,
    occurrence_completed_at: nullableTime,
    occurrence_manual_status: nullableText,
    subtasks: { type: "array", items: subtaskSchema },
  };
}

/** An occurrence record never carries a next occurrence of its own. */
const occurrenceSchema = recordSchema(todoFields({ type: "null" }));

export const todoSchema = recordSchema(todoFields({ ...occurrenceSchema, type: ["object", "null"] }));
export const todoResponse = okResponse(todoSchema);
