import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { call, expectOk, signIn, startServer } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

describe("sessions and the account", () => {
  const { server, users: [user] } = useService();

  test("/me answers the signed-in account", async () => {
    const me = await expectOk(server, "GET", "/me", { token: user.token });
    assert.equal(me.id, user.id);
    assert.equal(me.phone, user.phone);
    assert.equal(me.timezone, "Asia/Shanghai");
    assert.equal(me.phone_bound, true);
  });

  const refused: Array<[string, Record<string, string>, string]> = [
    ["no Authorization header", {}, "UNAUTHORIZED"],
    ["an unknown token", { Authorization: "Bearer not-a-real-token" }, "INVALID_SESSION"],
    ["another scheme", { Authorization: "Basic abc" }, "UNAUTHORIZED"],
  ];
  for (const [name, headers, code] of refused) {
    test(`${name} answers 401 ${code}`, async () => {
      const answer = await call(server, "GET", "/me", { headers });
      assert.equal(answer.status, 401);
      assert.equal(answer.code, 401);
      assert.equal(answer.msg, code);
      assert.equal(answer.data, null);
    });
  }

  test("tokens are stored only as hashes", async () => {
    const rows = await server.ctx.db.selectFrom("sessions").selectAll().execute();
    assert.ok(rows.length > 0);
    assert.ok(!JSON.stringify(rows).includes(user.token));
  });

  test("a session ends after 30 days", async () => {
    const other = await signIn(server);
    server.clock.advance(30 * 86_400);
    const answer = await call(server, "GET", "/me", { token: other.token });
    assert.equal(answer.msg, "INVALID_SESSION");
    server.clock.advance(-30 * 86_400);
  });

  test("logout revokes only that session", async () => {
    const other = await signIn(server, user.phone).catch(async () => {
      server.clock.advance(60);
      return signIn(server, user.phone);
    });
    await expectOk(server, "POST", "/logout", { token: other.token });
    assert.equal((await call(server, "GET", "/me", { token: other.token })).msg, "INVALID_SESSION");
    await expectOk(server, "GET", "/me", { token: user.token });
  });

  test("/session tells the session's times", async () => {
    const session = await expectOk(server, "GET", "/session", { token: user.token });
    assert.equal(session.user.id, user.id);
    assert.equal(session.session.expires_at - session.session.created_at, 30 * 86_400);
  });

  test("PATCH /me changes the nickname and time zone", async () => {
    const me = await expectOk(server, "PATCH", "/me", {
      token: user.token,
      body: { nickname: "  小明  ", timezone: "Europe/Berlin" },
    });
    assert.equal(me.nickname, "小明");
    assert.equal(me.timezone, "Europe/Berlin");
    assert.equal((await expectOk(server, "GET", "/me", { token: user.token })).nickname, "小明");
    await expectOk(server, "PUT", "/timezone", { token: user.token, body: { timezone: "Asia/Shanghai" } });
    assert.equal((await expectOk(server, "GET", "/me", { token: user.token })).timezone, "Asia/Shanghai");
  });

  const refusedChanges: Array<[string, string, string, unknown, string]> = [
    ["a 21-character nickname", "PATCH", "/me", { nickname: "一".repeat(21) }, "NICKNAME_TOO_LONG"],
    ["an unknown time zone", "PATCH", "/me", { timezone: "Mars/Base" }, "INVALID_TIMEZONE"],
    ["an unknown time zone", "PUT", "/timezone", { timezone: "UTC+8 please" }, "INVALID_TIMEZONE"],
    ["a missing time zone", "PUT", "/timezone", {}, "INVALID_TIMEZONE"],
    ["a nickname that is a number", "PATCH", "/me", { nickname: 5 }, "INVALID_REQUEST"],
  ];
  for (const [name, method, route, body, code] of refusedChanges) {
    test(`${method} ${route} refuses ${name} with ${code}`, async () => {
      const answer = await call(server, method, route, { token: user.token, body });
      assert.equal(answer.status, 400);
      assert.match(answer.msg, new RegExp(`^${code}(:|$)`));
    });
  }

  test("a 20-character nickname is accepted", async () => {
    const me = await expectOk(server, "PATCH", "/me", { token: user.token, body: { nickname: "一".repeat(20) } });
    assert.equal(me.nickname.length, 20);
  });
});

describe("settings", () => {
  const { server, users: [user] } = useService();

  test("/me/settings starts with the defaults and keeps changes", async () => {
    const initial = await expectOk(server, "GET", "/me/settings", { token: user.token });
    assert.deepEqual(initial, {
      launch_at_startup: false,
      floating_card_enabled: true,
      global_shortcut: "Ctrl+Alt+Space",
      work_time_start: "09:00",
      work_time_end: "18:00",
      default_reminder_minutes: 0,
      reminder_sound: "default",
      auto_update_enabled: true,
    });
    const changed = await expectOk(server, "PATCH", "/me/settings", {
      token: user.token,
      body: { floating_card_enabled: false, global_shortcut: null, default_reminder_minutes: 30 },
    });
    assert.equal(changed.floating_card_enabled, false);
    assert.equal(changed.global_shortcut, null);
    const again = await expectOk(server, "GET", "/me/settings", { token: user.token });
    assert.deepEqual(again, changed);
  });

  const invalid: Array<[string, unknown]> = [
    ["a text switch", { launch_at_startup: "yes" }],
    ["a time out of range", { work_time_start: "25:00" }],
    ["an end before the start", { work_time_start: "18:00", work_time_end: "09:00" }],
    ["negative minutes", { default_reminder_minutes: -5 }],
    ["an unknown sound", { reminder_sound: "trumpet" }],
    ["an unknown field", { theme: "dark" }],
    ["a list instead of an object", [1, 2]],
  ];
  for (const [name, body] of invalid) {
    test(`/me/settings refuses ${name} with INVALID_SETTINGS and changes nothing`, async () => {
      const before = await expectOk(server, "GET", "/me/settings", { token: user.token });
      const answer = await call(server, "PATCH", "/me/settings", { token: user.token, body });
      assert.equal(answer.status, 400);
      assert.match(answer.msg, /^INVALID_SETTINGS/);
      assert.deepEqual(await expectOk(server, "GET", "/me/settings", { token: user.token }), before);
    });
  }

  test("board settings keep the view preferences inside filters", async () => {
    const initial = await expectOk(server, "GET", "/me/task-board-settings", { token: user.token });
    assert.equal(initial.sort, "manual");
    const body = {
      view: "kanban",
      sort: "due_asc",
      group_by: "priority",
      visible_fields: ["start", "due"],
      filters: { view_preferences: { kanban: { sort: "due_asc", group_by: "priority" } }, extra: 1 },
    };
    const saved = await expectOk(server, "PATCH", "/me/task-board-settings", { token: user.token, body });
    assert.deepEqual(saved, body);
    assert.deepEqual(await expectOk(server, "GET", "/me/task-board-settings", { token: user.token }), body);
  });

  test("settings of one user are not seen by another", async () => {
    const other = await signIn(server);
    await expectOk(server, "PATCH", "/me/settings", { token: user.token, body: { auto_update_enabled: false } });
    const theirs = await expectOk(server, "GET", "/me/settings", { token: other.token });
    assert.equal(theirs.auto_update_enabled, true);
  });
});

describe("envelope and malformed requests", () => {
  const { server, users: [user] } = useService();

  test("broken JSON answers INVALID_REQUEST, not a server error", async () => {
    const answer = await call(server, "PATCH", "/me", { token: user.token, rawBody: '{"nickname": ' });
    assert.equal(answer.status, 400);
    assert.match(answer.msg, /^INVALID_REQUEST/);
  });

  test("a POST without a body but with the JSON content type is accepted", async () => {
    const answer = await call(server, "POST", "/logout", { token: (await signIn(server)).token });
    assert.equal(answer.code, 0);
  });

  test("the health check answers without a session", async () => {
    const health = await expectOk(server, "GET", "/health");
    assert.equal(health.status, "ok");
    assert.equal(health.mode, "development");
  });

  test("an unknown path answers NOT_FOUND in the envelope", async () => {
    const answer = await call(server, "GET", "/no-such-thing", { token: user.token });
    assert.equal(answer.status, 404);
    assert.match(answer.msg, /^NOT_FOUND/);
  });

  test("an oversized body is refused", async () => {
    const answer = await call(server, "PATCH", "/me", {
      token: user.token,
      rawBody: JSON.stringify({ nickname: "x".repeat(2 * 1024 * 1024) }),
    });
    assert.equal(answer.status, 413);
    assert.equal(answer.msg.split(":")[0], "PAYLOAD_TOO_LARGE");
  });
});

describe("browser origins", () => {
  const { server } = useService({ users: 0 });

  const origins: Array<[string, boolean]> = [
    ["http://127.0.0.1:1420", true],
    ["http://localhost:5173", true],
    ["app://localhost", true],
    ["https://app.example.test", true],
    ["https://evil.example", false],
    ["http://127.0.0.1.evil.example", false],
  ];
  for (const [origin, allowed] of origins) {
    test(`a preflight from ${origin} is ${allowed ? "allowed" : "not allowed"}`, async () => {
      const response = await fetch(`${server.baseUrl}/todos`, {
        method: "OPTIONS",
        headers: {
          Origin: origin,
          "Access-Control-Request-Method": "POST",
          "Access-Control-Request-Headers": "authorization,content-type",
        },
      });
      assert.equal(response.headers.get("access-control-allow-origin"), allowed ? origin : null);
      if (allowed) assert.match(response.headers.get("access-control-allow-headers") ?? "", /Authorization/);
      assert.equal(response.headers.get("access-control-allow-credentials"), null);
    });
  }
});

describe("pruning expired sign-in records", () => {
  test("codes past the limits' look-back and sessions a day past their end are removed; live ones stay", async () => {
    const server = await startServer();
    try {
      const { pruneExpired } = await import("../src/maintenance.js");
      const revoked = await signIn(server);
      await expectOk(server, "POST", "/logout", { token: revoked.token });
      const expired = await signIn(server);

      server.clock.advance(31 * 86_400 + 1);
      const current = await signIn(server);
      const pruned = await pruneExpired(server.ctx.db, server.clock.now);
      assert.ok(pruned.codes >= 2 && pruned.sessions >= 2);

      const db = server.ctx.db;
      const sessionsOf = async (userId: string) => (await db.selectFrom("sessions").select("id").where("user_id", "=", userId).execute()).length;
      const codesOf = async (phone: string) => (await db.selectFrom("verification_codes").select("id").where("phone", "=", phone).execute()).length;
      assert.deepEqual(
        [await sessionsOf(revoked.id), await sessionsOf(expired.id), await sessionsOf(current.id)],
        [0, 0, 1],
      );
      assert.deepEqual([await codesOf(revoked.phone), await codesOf(expired.phone), await codesOf(current.phone)], [0, 0, 1]);
      await expectOk(server, "GET", "/me", { token: current.token });
    } finally {
      await server.close();
    }
  });
});
