import crypto from "node:crypto";
import type { Database, Executor } from "../db/database.js";
import type { TodoRow, TodoSubtaskRow } from "../db/schema.js";
import { notFound } from "../http/envelope.js";
import { optionalText, requiredText } from "../http/text.js";
import { ORDER_STEP, placeAt, targetIndex } from "../ordering.js";
import { loadTodo } from "./access.js";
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

async function loadSubtask(db: Executor, todoId: string, subtaskId: string): Promise<TodoSubtaskRow> {
  const subtask = await db
    .selectFrom("todo_subtasks")
    .selectAll()
    .where("id", "=", subtaskId)
    .where("todo_id", "=", todoId)
    .where("deleted_at", "is", null)
    .executeTakeFirst();
  if (!subtask) throw notFound("subtask");
  return subtask;
}

/** A subtask and the to-do it belongs to, as a change left them. */
export type SubtaskChange = { todo: TodoRow; subtask: TodoSubtaskRow };

/** A new subtask at the end of a to-do its owner or a participant may edit. */
export async function createSubtask(db: Database, userId: string, todoId: string, input: { name: string; completed?: boolean }, now: number): Promise<SubtaskChange> {
  const name = requiredText(input.name, "name");
  return db.transaction().execute(async (trx) => {
    const { todo } = await loadTodo(trx, userId, todoId, "edit");
    const last = (await liveSubtasks(trx, todo.id)).at(-1);
    const subtask = newSubtask(todo.id, name, (last?.sort_order ?? 0) + ORDER_STEP, now, input.completed ?? false);
    await trx.insertInto("todo_subtasks").values(subtask).execute();
    return { todo, subtask };
  });
}

export async function updateSubtask(
  db: Database,
  userId: string,
  todoId: string,
  subtaskId: string,
  input: { name?: string; completed?: boolean },
  now: number,
): Promise<SubtaskChange> {
  return db.transaction().execute(async (trx) => {
    const { todo } = await loadTodo(trx, userId, todoId, "edit");
    const current = await loadSubtask(trx, todo.id, subtaskId);
    const changes: Partial<TodoSubtaskRow> = { updated_at: now };
    if (input.name !== undefined) changes.name = requiredText(input.name, "name");
    if (input.completed !== undefined) {
      changes.completed = input.completed ? 1 : 0;
      changes.completed_at = input.completed ? (current.completed_at ?? now) : null;
    }
    await trx.updateTable("todo_subtasks").set(changes).where("id", "=", current.id).execute();
    return { todo, subtask: { ...current, ...changes } };
  });
}

/** Soft-deletes the subtask. */
export async function deleteSubtask(db: Database, userId: string, todoId: string, subtaskId: string, now: number): Promise<SubtaskChange> {
  return db.transaction().execute(async (trx) => {
    const { todo } = await loadTodo(trx, userId, todoId, "edit");
    const subtask = await loadSubtask(trx, todo.id, subtaskId);
    await trx.updateTable("todo_subtasks").set({ deleted_at: now, updated_at: now }).where("id", "=", subtask.id).execute();
    return { todo, subtask: { ...subtask, deleted_at: now, updated_at: now } };
  });
}

/** Places the subtask right after `previousId` (else right before `nextId`) among its to-do's subtasks. */
export async function moveSubtask(
  db: Database,
  userId: string,
  todoId: string,
  subtaskId: string,
  previousId: string | null,
  nextId: string | null,
  now: number,
): Promise<SubtaskChange> {
  return db.transaction().execute(async (trx) => {
    const { todo } = await loadTodo(trx, userId, todoId, "edit");
    const subtask = await loadSubtask(trx, todo.id, subtaskId);
    const others = (await liveSubtasks(trx, todo.id)).filter((row) => row.id !== subtask.id);
    const index = targetIndex(others, previousId, nextId);
    if (index === null) return { todo, subtask };
    if (index < 0) throw notFound("neighbour subtask");
    const placement = placeAt(others, index);
    for (const [id, sortOrder] of placement.renumbered ?? []) {
      await trx.updateTable("todo_subtasks").set({ sort_order: sortOrder }).where("id", "=", id).execute();
    }
    await trx.updateTable("todo_subtasks").set({ sort_order: placement.sortOrder, updated_at: now }).where("id", "=", subtask.id).execute();
    return { todo, subtask: { ...subtask, sort_order: placement.sortOrder, updated_at: now } };
  });
}
