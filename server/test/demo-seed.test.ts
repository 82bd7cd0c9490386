import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { ConfigError, loadConfig } from "../src/config.js";
import { DEMO_ACCOUNT, DEMO_FRIEND } from "../src/demo/accounts.js";
import { DEMO_GROUPS, DEMO_MEMOS, DEMO_TODOS } from "../src/demo/plan.js";
import { seedDemo } from "../src/demo/seed.js";
import { dayNumber, instantOf, isoWeekday, localDay, wallClock } from "../src/todos/repeat/zoned-time.js";
import { expectOk, signIn, startServer as startSharedServer, type StartOptions, type TestServer } from "./helpers/server.js";

/**
 * The demo accounts have fixed phone numbers and are seeded once per database, so each test here
 * needs a database of its own: a fresh SQLite file even when the suite runs on PostgreSQL, whose
 * database all tests share. The seed goes through the service's routes, which the rest of the
 * suite covers on PostgreSQL.
 */
async function startServer(options: StartOptions = {}): Promise<TestServer> {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-demo-test-"));
  const server = await startSharedServer({ ...options, config: { ...options.config, database: { kind: "sqlite", file: path.join(folder, "demo.sqlite") } } });
  return {
    ...server,
    async close() {
      await server.close();
      fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

const ZONE = "Asia/Shanghai";
const at = (year: number, month: number, day: number, hour: number, minute: number) =>
  instantOf(dayNumber(year, month, day), hour, minute, 0, ZONE);

interface TodoItem {
  id: string;
  name: string;
  start_at: number;
  due_at: number;
  completed: boolean;
  manual_status: string;
  display_status: string;
  description: string | null;
  viewer_role: string;
  group: string | null;
  owner: { id: string };
  participants: { user_id: string; completed: boolean }[];
  subtasks: unknown[];
  repeat_rule: { repeat_type: string; repeat_rule: { month_mode: string; month_ordinal: string | null; month_weekday: number | null } } | null;
  next_repeat_occurrence: { start_at: number } | null;
}

async function demoTodos(server: TestServer, token: string): Promise<TodoItem[]> {
  const own = await expectOk<{ items: TodoItem[] }>(server, "GET", "/todos?scope=all&page=1&page_size=100", { token });
  const shared = await expectOk<{ items: TodoItem[] }>(server, "GET", "/todos/participating?page=1&page_size=100", { token });
  return [...own.items, ...shared.items];
}

describe("the demo accounts", () => {
  let server: TestServer;
  // A Wednesday morning in the demo account's zone.
  const now = at(2026, 12, 16, 8, 0);
  before(async () => {
    server = await startServer({ now });
  });
  after(() => server.close());

  test("seeding twice leaves one set of demo data", async () => {
    const first = await seedDemo(server.app, server.ctx);
    const second = await seedDemo(server.app, server.ctx);
    assert.equal(first.seeded, true);
    assert.equal(second.seeded, false);
    assert.equal(second.userId, first.userId);

    const db = server.ctx.db;
    const accounts = await db.selectFrom("users").select(["phone", "nickname"]).where("phone", "in", [DEMO_ACCOUNT.phone, DEMO_FRIEND.phone]).execute();
    assert.deepEqual(accounts.map((user) => user.nickname).sort(), [DEMO_ACCOUNT.nickname, DEMO_FRIEND.nickname].sort());
    const owned = await db.selectFrom("todos").select("name").where("user_id", "=", first.userId).execute();
    assert.equal(owned.length, DEMO_TODOS.length + 1, "the plan's to-dos and the one shared with the friend");
    assert.equal(new Set(owned.map((todo) => todo.name)).size, owned.length, "no to-do twice");
    const memos = await db.selectFrom("memos").select("id").where("user_id", "=", first.userId).execute();
    assert.equal(memos.length, DEMO_MEMOS.length);
    const groups = await db.selectFrom("todo_groups").select("name").where("user_id", "=", first.userId).execute();
    assert.deepEqual(groups.map((group) => group.name).sort(), Object.values(DEMO_GROUPS).sort(), "four groups, none empty or twice");
    const nudges = await db.selectFrom("notifications").select("id").where("user_id", "=", first.userId).where("kind", "=", "todo_participant_nudge").execute();
    assert.equal(nudges.length, 1);
  });

  test("the account signs in with a development code and holds a realistic fortnight", async () => {
    await seedDemo(server.app, server.ctx);
    const user = await signIn(server, DEMO_ACCOUNT.phone);
    const todos = await demoTodos(server, user.token);
    const today = localDay(now, ZONE);

    assert.ok(todos.some((todo) => todo.display_status === "overdue"), "some are overdue");
    assert.ok(todos.some((todo) => todo.completed), "some are done");
    assert.ok(todos.some((todo) => todo.manual_status === "blocked"), "some are blocked");
    assert.ok(todos.some((todo) => todo.subtasks.length > 0) && todos.some((todo) => todo.description), "subtasks and notes");
    assert.deepEqual([...new Set(todos.map((todo) => todo.group).filter((group) => group !== null))].sort(), Object.values(DEMO_GROUPS).sort());
    const days = todos.map((todo) => localDay(todo.start_at, ZONE) - today);
    assert.ok(Math.min(...days) <= -5 && Math.max(...days) >= 5, "the to-dos spread over the days around today");

    const rules = todos.map((todo) => todo.repeat_rule).filter((rule) => rule !== null);
    assert.deepEqual(rules.map((rule) => rule.repeat_type).sort(), ["custom", "daily", "weekly", "weekly"]);
    const monthly = todos.find((todo) => todo.repeat_rule?.repeat_type === "custom")!;
    const next = localDay(monthly.next_repeat_occurrence!.start_at, ZONE);
    assert.equal(isoWeekday(next), 5, "the monthly to-do falls on a Friday");
    assert.notEqual(wallClock(instantOf(next + 7, 12, 0, 0, ZONE), ZONE).month, wallClock(instantOf(next, 12, 0, 0, ZONE), ZONE).month, "the last Friday of its month");

    const fromFriend = todos.filter((todo) => todo.viewer_role === "participant");
    assert.equal(fromFriend.length, 1);
    const sharedByDemo = todos.filter((todo) => todo.viewer_role === "owner" && todo.participants.length > 0);
    assert.equal(sharedByDemo.length, 1);
    assert.equal(sharedByDemo[0].participants[0].completed, true, "the friend has done their part");

    const notifications = await expectOk<{ items: { kind: string; read_at: number | null; payload: { todo_id: string } }[] }>(
      server,
      "GET",
      "/notifications?page=1&page_size=50",
      { token: user.token },
    );
    const nudge = notifications.items.find((item) => item.kind === "todo_participant_nudge");
    assert.ok(nudge && nudge.read_at === null, "a reminder from the friend waits unread");
    assert.equal(nudge.payload.todo_id, fromFriend[0].id);

    const friends = await expectOk<{ items: { nickname: string; collaboration_todo_count: number }[] }>(server, "GET", "/friends", {
      token: user.token,
    });
    assert.deepEqual(
      friends.items.map((friend) => [friend.nickname, friend.collaboration_todo_count]),
      [[DEMO_FRIEND.nickname, 2]],
      "the friend who shares the two to-dos is a friend",
    );
  });
});

describe("the demo account's today", () => {
  // A weekday before dawn, a Saturday late at night, and a day at the turn of a month.
  const moments: Array<[string, number]> = [
    ["Monday 06:30", at(2026, 12, 14, 6, 30)],
    ["Saturday 23:30", at(2026, 12, 19, 23, 30)],
    ["New Year's Eve 12:00", at(2026, 12, 31, 12, 0)],
  ];
  for (const [name, now] of moments) {
    test(`on ${name} has to-dos in the morning, the afternoon and the evening`, async () => {
      const server = await startServer({ now });
      try {
        await seedDemo(server.app, server.ctx);
        const user = await signIn(server, DEMO_ACCOUNT.phone);
        const today = await expectOk<{ date: number; items: TodoItem[] }>(server, "GET", "/todos/today", { token: user.token });
        const day = localDay(now, ZONE);
        const hours = today.items.filter((todo) => localDay(todo.start_at, ZONE) === day).map((todo) => wallClock(todo.start_at, ZONE).hour);
        assert.ok(hours.some((hour) => hour < 12), `morning: ${hours}`);
        assert.ok(hours.some((hour) => hour >= 12 && hour < 18), `afternoon: ${hours}`);
        assert.ok(hours.some((hour) => hour >= 18), `evening: ${hours}`);
      } finally {
        await server.close();
      }
    });
  }
});

describe("the demo seed in production", () => {
  test("the configuration refuses QUORVEL_DEMO in production mode", () => {
    assert.throws(
      () => loadConfig({ QUORVEL_SERVER_MODE: "production", QUORVEL_DEMO: "1" }),
      (error: unknown) => error instanceof ConfigError && /QUORVEL_DEMO/.test(error.message),
    );
    assert.throws(() => loadConfig({ QUORVEL_DEMO: "yes" }), ConfigError);
    assert.equal(loadConfig({ QUORVEL_DEMO: "1" }).demo, true);
  });

  test("a production service refuses to seed and creates no account", async () => {
    const server = await startServer();
    try {
      const production = { ...server.ctx, config: { ...server.ctx.config, mode: "production" as const } };
      await assert.rejects(seedDemo(server.app, production), ConfigError);
      const accounts = await server.ctx.db.selectFrom("users").select("id").where("phone", "in", [DEMO_ACCOUNT.phone, DEMO_FRIEND.phone]).execute();
      assert.equal(accounts.length, 0);
    } finally {
      await server.close();
    }
  });
});
