import { sql } from "kysely";
import type { Transaction } from "kysely";
import type { Tables } from "./schema.js";

/**
 * Holds the named locks until the transaction ends, so a check and the write it allows happen
 * as one step even when several service processes share the database. PostgreSQL takes
 * transaction-scoped advisory locks (in one order, so two callers never wait on each other);
 * SQLite needs none, as its one connection already runs transactions one at a time.
 */
export async function lockNames(trx: Transaction<Tables>, names: string[], dialect: "postgres" | "sqlite"): Promise<void> {
  if (dialect !== "postgres") return;
  for (const name of [...new Set(names)].sort()) {
    await sql`SELECT pg_advisory_xact_lock(hashtextextended(${name}, 0))`.execute(trx);
  }
}
