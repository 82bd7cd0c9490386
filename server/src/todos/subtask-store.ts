import crypto from "node:crypto";
import type { Executor } from "../db/database.js";
import type { TodoSubtaskRow } from "../db/schema.js";
import { optionalText } from "../http/text.js";
import { ORDER_STEP } from "../ordering.js";
import type { SubtaskInput } from "./fields.js";

export function liveSubtasks(db: Executor, todoId: string): Promise<TodoSubtaskRow[]> {
  return db
    .selectFrom("todo_subtasks")
    .selectAll()
    .where("todo_id", "=", todoId)
    .where("deleted_at", "is", null)
    .orderBy("sort_order")
    .orderBy("id")
    .execute();
}

export function newSubtask(todoId: string, name: string, sortOrder: number, now: number, completed = false): TodoSubtaskRow {
  return {
    id: crypto.randomUUID(),
    todo_id: todoId,
    name,
    completed: completed ? 1 : 0,
    completed_at: completed ? now : null,
    sort_order: sortOrder,
    created_at: now,
    updated_at: now,
    deleted_at: null,
  };
}

/** Blank entries, invisible characters only included, are dropped from a list. */
const cleanName = optionalText;

/**
 * Makes the to-do's subtasks exactly the given list, in its order: entries whose id is one of
 * its subtasks are updated, others are created, and subtasks missing from the list are deleted.
 * Blank names are dropped.
 */
export async function replaceSubtasks(db: Executor, todoId: string, list: SubtaskInput[], now: number): Promise<void> {
  const existing = new Map((await liveSubtasks(db, todoId)).map((row) => [row.id, row]));
  const kept = new Set<string>();
  let position = 0;
  for (const entry of list) {
    const name = cleanName(entry.name);
    if (name.length === 0) continue;
    position += 1;
    const current = entry.id ? existing.get(entry.id) : undefined;
    if (current && !kept.has(current.id)) {
      kept.add(current.id);
      const completed = entry.completed ?? current.completed === 1;
      await db
        .updateTable("todo_subtasks")
        .set({
          name,
          completed: completed ? 1 : 0,
          completed_at: completed ? (current.completed_at ?? now) : null,
          sort_order: position * ORDER_STEP,
          updated_at: now,
        })
        .where("id", "=", current.id)
        .execute();
    } else {
      await db.insertInto("todo_subtasks").values(newSubtask(todoId, name, position * ORDER_STEP, now, entry.completed ?? false)).execute();
    }
  }
  const removed = [...existing.keys()].filter((id) => !kept.has(id));
  if (removed.length > 0) {
    await db.updateTable("todo_subtasks").set({ deleted_at: now, updated_at: now }).where("id", "in", removed).execute();
  }
}
