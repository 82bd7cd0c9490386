import type { Executor } from "../db/database.js";
import { badRequest } from "../http/envelope.js";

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
