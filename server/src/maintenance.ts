import type { FastifyBaseLogger } from "fastify";
import type { Clock } from "./clock.js";
import type { Database } from "./db/database.js";
import { RateCounters } from "./limits/counters.js";
import type { LimitsConfig } from "./limits/settings.js";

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

/**
 * Keeps the open analytics sink from filling the disk: rows past the retention go, then the
 * oldest rows beyond the total cap. Finished rate-limit windows go too.
 */
export async function pruneAnalytics(
  db: Database,
  now: number,
  limits: Pick<LimitsConfig, "analyticsRetentionDays" | "analyticsMaxRows">,
): Promise<{ events: number }> {
  const aged = await db.deleteFrom("analytics_events").where("received_at", "<", now - limits.analyticsRetentionDays * DAY).executeTakeFirst();
  let removed = Number(aged.numDeletedRows);
  const { total } = await db
    .selectFrom("analytics_events")
    .select((eb) => eb.fn.countAll<number>().as("total"))
    .executeTakeFirstOrThrow();
  const excess = Number(total) - limits.analyticsMaxRows;
  if (excess > 0) {
    const oldest = db.selectFrom("analytics_events").select("id").orderBy("received_at").orderBy("id").limit(excess);
    const capped = await db.deleteFrom("analytics_events").where("id", "in", oldest).executeTakeFirst();
    removed += Number(capped.numDeletedRows);
  }
  await new RateCounters(db).prune(now - DAY);
  return { events: removed };
}

/** Prunes once an hour; the returned function stops it. */
export function schedulePruning(db: Database, clock: Clock, log: FastifyBaseLogger, limits: LimitsConfig): () => void {
  const timer = setInterval(() => {
    pruneExpired(db, clock())
      .then(() => pruneAnalytics(db, clock(), limits))
      .catch((error: unknown) => log.warn({ err: error }, "[maintenance] pruning failed"));
  }, PRUNE_INTERVAL_MS);
  timer.unref();
  return () => clearInterval(timer);
}
