import { sql, type Kysely } from "kysely";
import type { Database } from "../db/database.js";
import { tooManyRequests } from "../http/envelope.js";

interface RateCounterRow {
  bucket: string;
  window_start: number;
  count: number;
}

type CounterTables = { rate_counters: RateCounterRow };

/**
 * Fixed-window call counters kept in the database, so a limit holds across service processes:
 * one statement both checks and counts (an upsert whose update only happens below the limit),
 * so two processes can never both take the last allowed call.
 */
export class RateCounters {
  private readonly db: Kysely<CounterTables>;

  constructor(db: Database) {
    this.db = db.withTables<CounterTables>() as unknown as Kysely<CounterTables>;
  }

  /** Counts a call in the bucket's current window; false when the window already holds `limit` calls. */
  async take(bucket: string, limit: number, windowSeconds: number, now: number): Promise<boolean> {
    const windowStart = now - (now % windowSeconds);
    const result = await this.db
      .insertInto("rate_counters")
      .values({ bucket, window_start: windowStart, count: 1 })
      .onConflict((conflict) =>
        conflict
          .column("bucket")
          .doUpdateSet({
            count: sql<number>`CASE WHEN rate_counters.window_start = ${windowStart} THEN rate_counters.count + 1 ELSE 1 END`,
            window_start: windowStart,
          })
          .where((eb) => eb.or([eb("rate_counters.window_start", "<>", windowStart), eb("rate_counters.count", "<", limit)])),
      )
      .executeTakeFirst();
    return Number(result.numInsertedOrUpdatedRows ?? 0) > 0;
  }

  /** Like take, but refuses the call with 429 RISK_LIMITED. */
  async takeOrRefuse(bucket: string, limit: number, windowSeconds: number, now: number): Promise<void> {
    if (!(await this.take(bucket, limit, windowSeconds, now))) throw tooManyRequests("RISK_LIMITED");
  }

  /** Drops counters of windows long over. */
  async prune(before: number): Promise<number> {
    const result = await this.db.deleteFrom("rate_counters").where("window_start", "<", before).executeTakeFirst();
    return Number(result.numDeletedRows);
  }
}
