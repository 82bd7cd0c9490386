import assert from "node:assert/strict";
import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { sql } from "kysely";
import { insertUser, newUser } from "../src/accounts/users.js";
import { openDatabase, type Database } from "../src/db/database.js";
import { migrate, readMigrations, splitStatements } from "../src/db/migrate.js";

/**
 * An empty database for one test: a SQLite file, or a fresh schema on the PostgreSQL server
 * named by QUORVEL_DATABASE_URL when that is set.
 */
async function openScratchDatabase(): Promise<{ db: Database; dispose(): Promise<void> }> {
  const databaseUrl = process.env.QUORVEL_DATABASE_URL;
  if (!databaseUrl) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-migrations-"));
    const db = openDatabase({ kind: "sqlite", file: path.join(folder, "db.sqlite") });
    return {
      db,
      async dispose() {
        await db.destroy();
        fs.rmSync(folder, { recursive: true, force: true });
      },
    };
  }
  const schema = `migration_test_${crypto.randomUUID().replaceAll("-", "")}`;
  const admin = openDatabase({ kind: "postgres", url: databaseUrl });
  await sql.raw(`CREATE SCHEMA ${schema}`).execute(admin);
  const url = new URL(databaseUrl);
  url.searchParams.set("options", `-c search_path=${schema}`);
  const db = openDatabase({ kind: "postgres", url: url.toString() });
  return {
    db,
    async dispose() {
      await db.destroy();
      await sql.raw(`DROP SCHEMA ${schema} CASCADE`).execute(admin);
      await admin.destroy();
    },
  };
}

test("migrations apply in order, once, and an older database is brought up to date", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-migrations-"));
  const db = openDatabase({ kind: "sqlite", file: path.join(folder, "db.sqlite") });
  try {
    const all = readMigrations();
    const versions = ["0001_initial", "0002_todo_nudges", "0003_wechat_sign_in", "0004_ai_limits", "0005_friends", "0006_account_settings", "0007_rate_limits"];
    assert.deepEqual(all.map((migration) => migration.version), versions);
    assert.deepEqual(await migrate(db, all.slice(0, 1)), ["0001_initial"]);
    assert.deepEqual(await migrate(db, all), versions.slice(1));
    assert.deepEqual(await migrate(db, all), []);
    const applied = await db.selectFrom("schema_migrations").select("version").orderBy("version").execute();
    assert.deepEqual(applied.map((row) => row.version), versions);
    await db.selectFrom("todo_nudges").selectAll().execute();
  } finally {
    await db.destroy();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test("a failing migration leaves nothing half-applied", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-migrations-"));
  const db = openDatabase({ kind: "sqlite", file: path.join(folder, "db.sqlite") });
  try {
    const broken = { version: "0001_broken", statements: ["CREATE TABLE first_table (id TEXT)", "CREATE TABLE oops ("] };
    await assert.rejects(migrate(db, [broken]));
    const tables = await db.selectFrom("sqlite_master" as never).select("name" as never).execute();
    assert.ok(!tables.some((row: { name?: string }) => row.name === "first_table"));
    assert.deepEqual(await db.selectFrom("schema_migrations").selectAll().execute(), []);
  } finally {
    await db.destroy();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test("statements are split at semicolons and comment lines are dropped", () => {
  assert.deepEqual(splitStatements("-- note; with a semicolon\nCREATE TABLE a (x TEXT);\n\nCREATE INDEX b ON a (x);\n"), [
    "CREATE TABLE a (x TEXT)",
    "CREATE INDEX b ON a (x)",
  ]);
});

test("accounts made before phones became optional keep their phones, sessions and groups", async () => {
  const { db, dispose } = await openScratchDatabase();
  try {
    const all = readMigrations();
    const upgrade = all.findIndex((migration) => migration.version === "0003_wechat_sign_in");
    await migrate(db, all.slice(0, upgrade));
    const before = [
      { id: "user-a", phone: "13900000001" },
      { id: "user-b", phone: "13900000002" },
    ];
    for (const { id, phone } of before) {
      await sql`INSERT INTO users (id, phone, nickname, avatar, timezone, status, created_at, updated_at)
        VALUES (${id}, ${phone}, '', '', 'Asia/Shanghai', 'active', 1, 1)`.execute(db);
      await sql`INSERT INTO sessions (id, user_id, token_hash, created_at, expires_at)
        VALUES (${`session-${id}`}, ${id}, ${`hash-${id}`}, 1, 99)`.execute(db);
      await sql`INSERT INTO todo_groups (id, user_id, name, is_default, sort_order, created_at, updated_at)
        VALUES (${`group-${id}`}, ${id}, '默认分组', 1, 0, 1, 1)`.execute(db);
    }

    assert.deepEqual(await migrate(db, all), all.slice(upgrade).map((migration) => migration.version));
    const users = await db.selectFrom("users").select(["id", "phone", "retired_phone"]).orderBy("id").execute();
    assert.deepEqual(users, before.map(({ id, phone }) => ({ id, phone, retired_phone: id })));
    const sessions = await db.selectFrom("sessions").innerJoin("users", "users.id", "sessions.user_id").select("users.phone").execute();
    assert.equal(sessions.length, 2);

    // Several accounts may now lack a phone, while a phone still belongs to one account only.
    await insertUser(db, newUser(null, 2));
    await insertUser(db, newUser(null, 2));
    assert.equal((await db.selectFrom("users").select("id").where("phone", "is", null).execute()).length, 2);
    await assert.rejects(insertUser(db, newUser("13900000001", 2)));
    // The account's rows still point at it.
    await assert.rejects(db.deleteFrom("users").where("id", "=", "user-a").execute());
  } finally {
    await dispose();
  }
});
