import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { PostgresAdapter, sql, type Transaction } from "kysely";
import type { Database } from "./database.js";
import type { Tables } from "./schema.js";

/** The migrations folder sits beside src/ and dist/, so both the sources and the build find it. */
export function migrationsFolder(): string {
  let dir = path.dirname(fileURLToPath(import.meta.url));
  while (!fs.existsSync(path.join(dir, "migrations"))) {
    const parent = path.dirname(dir);
    if (parent === dir) throw new Error("migrations folder not found");
    dir = parent;
  }
  return path.join(dir, "migrations");
}

export interface Migration {
  version: string;
  statements: string[];
}

export function readMigrations(folder = migrationsFolder()): Migration[] {
  return fs
    .readdirSync(folder)
    .filter((name) => /^\d+_.+\.sql$/.test(name))
    .sort()
    .map((name) => ({
      version: name.replace(/\.sql$/, ""),
      statements: splitStatements(fs.readFileSync(path.join(folder, name), "utf8")),
    }));
}

/** Our migration files keep one statement per ";"-terminated block and no ";" inside literals. */
export function splitStatements(text: string): string[] {
  return text
    .split("\n")
    .filter((line) => !line.trim().startsWith("--"))
    .join("\n")
    .split(";")
    .map((statement) => statement.trim())
    .filter((statement) => statement.length > 0);
}

function isPostgres(db: Database): boolean {
  return db.getExecutor().adapter instanceof PostgresAdapter;
}

/**
 * Serialises migration work across service processes that start together on one PostgreSQL
 * database: each step holds this transaction-scoped lock and re-reads what is applied under it,
 * so a version is applied once and a second process finds it done. SQLite has one writer anyway.
 */
async function holdMigrationLock(trx: Transaction<Tables>, postgres: boolean): Promise<void> {
  if (postgres) await sql`SELECT pg_advisory_xact_lock(hashtextextended('quorvel:schema-migrations', 0))`.execute(trx);
}

/** Applies every migration not yet recorded, each in its own transaction. Returns the versions applied. */
export async function migrate(db: Database, migrations = readMigrations()): Promise<string[]> {
  const postgres = isPostgres(db);
  await db.transaction().execute(async (trx) => {
    await holdMigrationLock(trx, postgres);
    await sql`CREATE TABLE IF NOT EXISTS schema_migrations (version TEXT PRIMARY KEY, applied_at BIGINT NOT NULL)`.execute(trx);
  });
  const applied: string[] = [];
  for (const migration of migrations) {
    const done = await db.transaction().execute(async (trx) => {
      await holdMigrationLock(trx, postgres);
      const found = await trx.selectFrom("schema_migrations").select("version").where("version", "=", migration.version).executeTakeFirst();
      if (found) return true;
      for (const statement of migration.statements) {
        await sql.raw(statement).execute(trx);
      }
      await trx
        .insertInto("schema_migrations")
        .values({ version: migration.version, applied_at: Math.floor(Date.now() / 1000) })
        .execute();
      return false;
    });
    if (!done) applied.push(migration.version);
  }
  return applied;
}
