import crypto from "node:crypto";
import type { Database } from "../db/database.js";

function sessionIdOr(given: unknown, prefix: string): string {
  return typeof given === "string" && given.trim() ? given.trim() : `${prefix}${crypto.randomUUID()}`;
}

/**
 * Stores an analytics record as received. Only a valid session names the user; a user_id inside
 * the body is the client's claim and stays in the payload.
 */
export async function storeEvent(db: Database, userId: string | null, body: Record<string, unknown> & { event_name: string }, now: number) {
  const sessionId = sessionIdOr(body.session_id, "as_");
  await db
    .insertInto("analytics_events")
    .values({ id: crypto.randomUUID(), session_id: sessionId, user_id: userId, event_name: body.event_name, payload: JSON.stringify(body), received_at: now })
    .execute();
  return { session_id: sessionId };
}

/**
 * Stores a trace report of the assistant as a new attempt. A parent must be one of the user's own
 * attempts; anything else would link into another account's trace and is stored as null.
 */
export async function storeIntentAttempt(db: Database, userId: string, body: Record<string, unknown>, now: number) {
  const sessionId = sessionIdOr(body.session_id, "");
  const attemptId = crypto.randomUUID();
  const payload = { ...body };
  if (payload.parent_attempt_id !== undefined && payload.parent_attempt_id !== null) {
    const parent =
      typeof payload.parent_attempt_id === "string"
        ? await db.selectFrom("intent_attempts").select("id").where("id", "=", payload.parent_attempt_id).where("user_id", "=", userId).executeTakeFirst()
        : undefined;
    if (!parent) payload.parent_attempt_id = null;
  }
  await db
    .insertInto("intent_attempts")
    .values({ id: attemptId, session_id: sessionId, user_id: userId, payload: JSON.stringify(payload), received_at: now })
    .execute();
  return { session_id: sessionId, attempt_id: attemptId };
}
