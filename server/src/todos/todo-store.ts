import crypto from "node:crypto";
import type { Database, Executor } from "../db/database.js";
import type { TodoRow, UserRow } from "../db/schema.js";
import { forbidden, notFound } from "../http/envelope.js";
import { optionalText } from "../http/text.js";
import { ORDER_STEP, placeAt, targetIndex } from "../ordering.js";
import { loadTodo } from "./access.js";
import { checkGroup, rowChanges, sameRepeatRule, type TodoFields } from "./fields.js";
import { checkParticipantIds, replaceParticipants } from "./participant-store.js";
import { newSubtask, replaceSubtasks } from "./subtask-store.js";

/** An owner's to-dos that are not deleted; the manual order and batch deletes start here. */
function liveOwnTodos(db: Executor, userId: string) {
  return db.selectFrom("todos").where("user_id", "=", userId).where("deleted_at", "is", null);
}

export type NewTodo = TodoFields & { participant_user_ids?: string[] };

/** Creates a to-do at the top of its owner's manual order, with its subtasks and participants. */
export async function createTodo(db: Database, userId: string, body: NewTodo, now: number): Promise<{ row: TodoRow; participants: string[] }> {
  const changes = rowChanges(body, { start_at: null, due_at: null, created_at: now });
  return db.transaction().execute(async (trx) => {
    await checkGroup(trx, userId, body.group_id);
    const participants = await checkParticipantIds(trx, userId, body.participant_user_ids ?? []);
    // New to-dos go to the top of the manual order, where the board shows them.
    const top = await liveOwnTodos(trx, userId)
      .select((eb) => eb.fn.min<number>("sort_order").as("first"))
      .executeTakeFirst();
    const first = top?.first;
    const row: TodoRow = {
      id: crypto.randomUUID(),
      user_id: userId,
      name: "",
      description: null,
      raw_input: null,
      source: "manual",
      priority: "medium",
      start_at: null,
      due_at: null,
      created_at: now,
      updated_at: now,
      deleted_at: null,
      completed: 0,
      completed_at: null,
      manual_status: "none",
      collapsed: 0,
      group_id: body.group_id ?? null,
      reminder_method: null,
      reminder_at: null,
      repeat_type: null,
      repeat_rule: null,
      repeat_rule_id: null,
      sort_order: first === null || first === undefined ? 0 : Number(first) - ORDER_STEP,
      ...changes,
    };
    await trx.insertInto("todos").values(row).execute();
    let position = 0;
    for (const subtask of body.subtasks ?? []) {
      const name = optionalText(subtask.name);
      if (name) await trx.insertInto("todo_subtasks").values(newSubtask(row.id, name, ++position * ORDER_STEP, now, subtask.completed)).execute();
    }
    await replaceParticipants(trx, row.id, participants, now);
    return { row, participants };
  });
}

/**
 * Changes the fields the body carries. Participants may not refile the owner's to-do nor change
 * its repeat rule; a rule sent back unchanged is no change, so the occurrences keep their states.
 */
export async function updateTodo(db: Database, userId: string, id: string, body: TodoFields, now: number): Promise<{ todo: TodoRow; changed: boolean }> {
  return db.transaction().execute(async (trx) => {
    const { todo, role } = await loadTodo(trx, userId, id, "edit");
    // Participants see no group (it is the owner's filing), so any group they send is refused.
    if (role === "participant" && body.group_id !== undefined) {
      throw forbidden("a participant cannot move the owner's to-do to another group");
    }
    const ruleChanged = body.repeat_rule !== undefined && !sameRepeatRule(body.repeat_rule, todo.repeat_rule);
    if (ruleChanged && role === "participant") throw forbidden("only the owner may change the repeat rule");
    const changes = rowChanges(ruleChanged ? body : { ...body, repeat_rule: undefined }, todo);
    await checkGroup(trx, todo.user_id, body.group_id);
    if (body.subtasks !== undefined) await replaceSubtasks(trx, todo.id, body.subtasks, now);
    // A new rule makes new occurrences; states kept for the old ones would attach to the wrong days.
    if (ruleChanged) await trx.deleteFrom("todo_occurrences").where("todo_id", "=", todo.id).execute();
    if (Object.keys(changes).length === 0 && body.subtasks === undefined) return { todo, changed: false };
    await trx.updateTable("todos").set({ ...changes, updated_at: now }).where("id", "=", todo.id).execute();
    return { todo: { ...todo, ...changes, updated_at: now }, changed: true };
  });
}

/** Soft-deletes a to-do its owner asks to delete. */
export async function deleteTodo(db: Database, userId: string, id: string, now: number): Promise<TodoRow> {
  const { todo } = await loadTodo(db, userId, id, "own");
  await db.updateTable("todos").set({ deleted_at: now, updated_at: now }).where("id", "=", todo.id).execute();
  return todo;
}

/** All or nothing: one id the user does not own leaves every to-do in place. */
export async function deleteTodos(db: Database, userId: string, ids: string[], now: number): Promise<TodoRow[]> {
  return db.transaction().execute(async (trx) => {
    const owned = await liveOwnTodos(trx, userId).selectAll().where("id", "in", ids).execute();
    if (owned.length !== ids.length) throw notFound("todo");
    await trx.updateTable("todos").set({ deleted_at: now, updated_at: now }).where("id", "in", ids).execute();
    return owned;
  });
}

/** The owner completes the to-do itself; a participant completes it for themself only. */
export async function setCompletion(db: Database, user: UserRow, id: string, done: boolean, now: number): Promise<TodoRow> {
  const { todo, role } = await loadTodo(db, user.id, id, "edit");
  if (role === "participant") {
    await db
      .updateTable("todo_participants")
      .set({ completed: done ? 1 : 0, completed_at: done ? now : null })
      .where("todo_id", "=", todo.id)
      .where("user_id", "=", user.id)
      .execute();
    return todo;
  }
  const completedAt = done ? (todo.completed_at ?? now) : null;
  const current = { ...todo, completed: done ? 1 : 0, completed_at: completedAt, updated_at: now };
  await db.updateTable("todos").set({ completed: current.completed, completed_at: completedAt, updated_at: now }).where("id", "=", todo.id).execute();
  return current;
}

/** Places the to-do right after `previousId` (else right before `nextId`) in its owner's manual order. */
export async function moveTodo(db: Database, userId: string, id: string, previousId: string | null, nextId: string | null, now: number): Promise<TodoRow> {
  return db.transaction().execute(async (trx) => {
    const { todo } = await loadTodo(trx, userId, id, "own");
    const others = await liveOwnTodos(trx, userId).select(["id", "sort_order"]).where("id", "!=", todo.id).orderBy("sort_order").orderBy("id").execute();
    const index = targetIndex(others, previousId, nextId);
    if (index === null) return todo;
    if (index < 0) throw notFound("neighbour todo");
    const placement = placeAt(others, index);
    for (const [otherId, sortOrder] of placement.renumbered ?? []) {
      await trx.updateTable("todos").set({ sort_order: sortOrder }).where("id", "=", otherId).execute();
    }
    await trx.updateTable("todos").set({ sort_order: placement.sortOrder, updated_at: now }).where("id", "=", todo.id).execute();
    return { ...todo, sort_order: placement.sortOrder, updated_at: now };
  });
}
