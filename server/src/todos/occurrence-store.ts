import type { Database } from "../db/database.js";
import type { TodoRow } from "../db/schema.js";
import { ServiceError } from "../http/envelope.js";
import { loadTodo } from "./access.js";
import { loadRecordContext, ownerZone, scheduleOf } from "./record.js";
import { isOccurrence } from "./repeat/occurrences.js";

export interface OccurrenceChange {
  completed_at?: number | null;
  manual_status?: string | null;
}

/**
 * Records the state of one occurrence of a repeating to-do its owner holds; `at` must be one of
 * the rule's occurrences.
 */
export async function changeOccurrence(db: Database, userId: string, todoId: string, at: number, change: OccurrenceChange, now: number): Promise<TodoRow> {
  const { todo } = await loadTodo(db, userId, todoId, "own");
  const context = await loadRecordContext(db, userId, now, [todo]);
  const schedule = scheduleOf(todo, ownerZone(todo, context));
  if (!schedule || !isOccurrence(schedule, at)) throw new ServiceError(404, "REPEAT_OCCURRENCE_UNAVAILABLE");
  await db
    .insertInto("todo_occurrences")
    .values({ todo_id: todo.id, occurrence_at: at, completed_at: null, manual_status: null, ...change, updated_at: now })
    .onConflict((conflict) => conflict.columns(["todo_id", "occurrence_at"]).doUpdateSet({ ...change, updated_at: now }))
    .execute();
  return todo;
}
