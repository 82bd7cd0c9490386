import fs from "node:fs";
import path from "node:path";
import BetterSqlite3 from "better-sqlite3";
import { Kysely, PostgresDialect, SqliteDialect, type Transaction } from "kysely";
import pg from "pg";
import type { DatabaseConfig } from "../config.js";
import type { Tables } from "./schema.js";

export type Database = Kysely<Tables>;
export type Executor = Kysely<Tables> | Transaction<Tables>;

// PostgreSQL sends BIGINT (type 20) as text; our BIGINTs are Unix seconds and counts, well inside 2^53.
pg.types.setTypeParser(20, (value) => Number.parseInt(value, 10));

export function openDatabase(config: DatabaseConfig): Database {
  if (config.kind === "postgres") {
    const pool = new pg.Pool({ connectionString: config.url, max: 10 });
    return new Kysely<Tables>({ dialect: new PostgresDialect({ pool }) });
  }
  fs.mkdirSync(path.dirname(path.resolve(config.file)), { recursive: true });
  const sqlite = new BetterSqlite3(config.file);
  // WAL lets readers continue while a write commits; foreign keys are off by default in SQLite.
  sqlite.pragma("journal_mode = WAL");
  sqlite.pragma("foreign_keys = ON");
  sqlite.pragma("busy_timeout = 5000");
  return new Kysely<Tables>({ dialect: new SqliteDialect({ database: sqlite }) });
}
