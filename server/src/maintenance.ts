import type { FastifyBaseLogger } from "fastify";
import type { Clock } from "./clock.js";
import type { Database } from "./db/database.js";

const DAY = 86_400;
const PRUNE_INTERVAL_MS = 60 * 60 * 1000;

/**
 * Removes sign-in records nobody can use any more: codes older than the daily limits look back
 * (so the limits still see them), sessions a day after they expired or were revoked, and
 * WeChat QR logins a day after they expired.
 */
export async function pruneExpired(db: Database, now: number): Promise<{ codes: number; sessions: number }> {
  const codes = await db.deleteFrom("verification_codes").where("created_at", "<", now - 2 * DAY).executeTakeFirst();
  const sessions = await db
    .deleteFrom("sessions")
    .where((eb) => eb.or([eb("expires_at", "<", now - DAY), eb("revoked_at", "<", now - DAY)]))
    .executeTakeFirst();
  await db.deleteFrom("wechat_login_sessions").where("expires_at", "<", now - DAY).execute();
  return { codes: Number(codes.numDeletedRows), sessions: Number(sessions.numDeletedRows) };
}

/** Prunes once an hour; the returned function stops it. */
export function schedulePruning(db: Database, clock: Clock, log: FastifyBaseLogger): () => void {
  const timer = setInterval(() => {
    pruneExpired(db, clock()).catch((error: unknown) => log.warn({ err: error }, "[maintenance] pruning failed"));
  }, PRUNE_INTERVAL_MS);
  timer.unref();
  return () => clearInterval(timer);
}
