import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { openDatabase } from "../src/db/database.js";
import { migrate, readMigrations, splitStatements } from "../src/db/migrate.js";

test("migrations apply in order, once, and an older database is brought up to date", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-migrations-"));
  const db = openDatabase({ kind: "sqlite", file: path.join(folder, "db.sqlite") });
  try {
    const all = readMigrations();
    assert.deepEqual(all.map((migration) => migration.version), ["0001_initial", "0002_todo_nudges"]);
    assert.deepEqual(await migrate(db, all.slice(0, 1)), ["0001_initial"]);
    assert.deepEqual(await migrate(db, all), ["0002_todo_nudges"]);
    assert.deepEqual(await migrate(db, all), []);
    const applied = await db.selectFrom("schema_migrations").select("version").orderBy("version").execute();
    assert.deepEqual(applied.map((row) => row.version), ["0001_initial", "0002_todo_nudges"]);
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
