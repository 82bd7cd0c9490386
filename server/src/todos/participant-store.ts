import type { Database, Executor } from "../db/database.js";
import type { TodoRow } from "../db/schema.js";
import { badRequest, forbidden, notFound, tooManyRequests } from "../http/envelope.js";
import { loadTodo } from "./access.js";

/** The same member reminds the same participant of a to-do at most this often. */
export const NUDGE_INTERVAL_SECONDS = 30 * 60;

/** Participants must be existing accounts other than the owner; repeated ids count once. */
export async function checkParticipantIds(db: Executor, ownerId: string, ids: string[]): Promise<string[]> {
  const wanted = [...new Set(ids.map((id) => id.trim()).filter((id) => id.length > 0 && id !== ownerId))];
  if (wanted.length === 0) return [];
  const found = new Set(
    (await db.selectFrom("users").select("id").where("id", "in", wanted).execute()).map((row) => row.id),
  );
  const missing = wanted.filter((id) => !found.has(id));
  if (missing.length > 0) throw badRequest("PARTICIPANT_NOT_FOUND", missing.join(","));
  return wanted;
}

export async function participantIds(db: Executor, todoId: string): Promise<string[]> {
  const rows = await db.selectFrom("todo_participants").select("user_id").where("todo_id", "=", todoId).execute();
  return rows.map((row) => row.user_id);
}

/** Makes the participant list exactly `ids`; those who stay keep their completion. */
export async function replaceParticipants(
  db: Executor,
  todoId: string,
  ids: string[],
  now: number,
): Promise<{ added: string[]; removed: string[] }> {
  const current = new Set(await participantIds(db, todoId));
  const wanted = new Set(ids);
  const added = ids.filter((id) => !current.has(id));
  const removed = [...current].filter((id) => !wanted.has(id));
  if (removed.length > 0) {
    await db.deleteFrom("todo_participants").where("todo_id", "=", todoId).where("user_id", "in", removed).execute();
  }
  for (const userId of added) {
    await db
      .insertInto("todo_participants")
      .values({ todo_id: todoId, user_id: userId, completed: 0, completed_at: null, created_at: now })
      .execute();
  }
  return { added, removed };
}

/** The owner makes the participant list exactly `wanted`; answers the to-do and who was added or removed. */
export async function setParticipants(
  db: Database,
  ownerId: string,
  todoId: string,
  wanted: string[],
  now: number,
): Promise<{ todo: TodoRow; change: { added: string[]; removed: string[] } }> {
  return db.transaction().execute(async (trx) => {
    const { todo } = await loadTodo(trx, ownerId, todoId, "own");
    const ids = await checkParticipantIds(trx, ownerId, wanted);
    const change = await replaceParticipants(trx, todo.id, ids, now);
    if (change.added.length + change.removed.length === 0) return { todo, change };
    await trx.updateTable("todos").set({ updated_at: now }).where("id", "=", todo.id).execute();
    return { todo: { ...todo, updated_at: now }, change };
  });
}

/** A participant leaves a shared to-do; its owner cannot. */
export async function leaveTodo(db: Database, userId: string, todoId: string, now: number): Promise<TodoRow> {
  return db.transaction().execute(async (trx) => {
    const { todo, role } = await loadTodo(trx, userId, todoId, "view");
    if (role === "owner") throw forbidden("the owner cannot leave their own to-do");
    await trx.deleteFrom("todo_participants").where("todo_id", "=", todo.id).where("user_id", "=", userId).execute();
    await trx.updateTable("todos").set({ updated_at: now }).where("id", "=", todo.id).execute();
    return { ...todo, updated_at: now };
  });
}

/**
 * Claims the right to remind `target` of the to-do: one statement checks the cool-down and takes
 * it, so two quick requests (on any service processes) cannot both send.
 */
export async function claimNudge(db: Database, userId: string, todoId: string, target: string, now: number): Promise<TodoRow> {
  const { todo } = await loadTodo(db, userId, todoId, "edit");
  if (target === userId) throw badRequest("INVALID_REQUEST", "cannot remind yourself");
  if (!(await participantIds(db, todo.id)).includes(target)) throw notFound("participant");
  const claimed = await db
    .insertInto("todo_nudges")
    .values({ todo_id: todo.id, from_user_id: userId, to_user_id: target, created_at: now })
    .onConflict((conflict) =>
      conflict
        .columns(["todo_id", "from_user_id", "to_user_id"])
        .doUpdateSet({ created_at: now })
        .where("todo_nudges.created_at", "<=", now - NUDGE_INTERVAL_SECONDS),
    )
    .executeTakeFirst();
  if (Number(claimed.numInsertedOrUpdatedRows ?? 0) === 0) throw tooManyRequests("REMINDER_COOLDOWN");
  return todo;
}
