import assert from "node:assert/strict";
import crypto from "node:crypto";
import { describe, test } from "node:test";
import { CODE_RULES } from "../src/accounts/verification.js";
import { DEFAULT_LIMITS, loadLimits, type LimitsConfig } from "../src/limits/settings.js";
import { pruneAnalytics } from "../src/maintenance.js";
import { call, expectOk, randomPhone, signIn, startServer, type TestServer } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

const DAY = 86_400;

// Clocks far from other suites', so counters and codes shared through one database do not mix;
// each suite here starts ten days after the one before, as the daily code limit counts every
// code stamped later than a day ago.
let nextMinute = 2_000_000_000 + crypto.randomInt(0, 100_000) * 60;
function freshMinute(): number {
  nextMinute += 10 * DAY;
  return nextMinute;
}

async function burst(count: number, send: (index: number) => Promise<{ status: number; msg: string }>) {
  const answers = [];
  for (let index = 0; index < count; index++) answers.push(await send(index));
  return answers;
}

describe("open routes limited per address and per user", () => {
  const { server } = useService({ now: freshMinute(), config: { limits: DEFAULT_LIMITS }, users: 0 });

  test("a burst of 500 analytics posts from one address is cut at the minute's limit, and the next minute opens again", async () => {
    const answers = await burst(500, (index) => call(server, "POST", "/events", { body: { event_name: `burst_${index}` } }));
    const accepted = answers.filter((answer) => answer.status === 200).length;
    assert.equal(accepted, DEFAULT_LIMITS.eventsPerMinute);
    assert.ok(answers.slice(accepted).every((answer) => answer.status === 429 && answer.msg === "RISK_LIMITED"));
    const stored = await server.ctx.db.selectFrom("analytics_events").select((eb) => eb.fn.countAll<number>().as("n")).where("event_name", "like", "burst_%").executeTakeFirstOrThrow();
    assert.ok(Number(stored.n) >= accepted, "every accepted post was stored");
    server.clock.advance(60);
    await expectOk(server, "POST", "/events", { body: { event_name: "next_minute" } });
  });

  test("a signed-in user is counted apart from the address", async () => {
    const user = await signIn(server);
    await expectOk(server, "POST", "/events", { token: user.token, body: { event_name: "signed_in" } });
  });

  const limited: Array<[string, (limits: LimitsConfig) => number, (server: TestServer, token: string) => Promise<{ status: number; msg: string }>]> = [
    ["trace reports of one user", (limits) => limits.tracesPerMinute, (server, token) => call(server, "POST", "/ai/intent-attempts", { token, body: { session_id: "s" } })],
    ["WeChat logins started from one address", (limits) => limits.wechatLoginsPerMinute, (server) => call(server, "POST", "/wechat/login-sessions")],
  ];
  for (const [name, limitOf, send] of limited) {
    test(`${name} are limited per minute`, async () => {
      const user = await signIn(server);
      const limit = limitOf(DEFAULT_LIMITS);
      const answers = await burst(limit + 5, () => send(server, user.token));
      assert.deepEqual(
        answers.map((answer) => answer.status),
        [...Array(limit).fill(200), ...Array(5).fill(429)],
      );
    });
  }

  test("an analytics post larger than 16 KiB is refused", async () => {
    const answer = await call(server, "POST", "/events", { body: { event_name: "big", text: "x".repeat(17 * 1024) } });
    assert.equal(answer.status, 413);
  });
});

describe("analytics retention", () => {
  const { server } = useService({ users: 0 });

  test("rows past the retention go, then the oldest beyond the cap", async () => {
    const now = server.clock.now;
    const tag = crypto.randomUUID();
    const row = (age: number, index: number) => ({
      id: crypto.randomUUID(),
      session_id: tag,
      user_id: null,
      event_name: `kept_${index}`,
      payload: "{}",
      received_at: now - age,
    });
    await server.ctx.db
      .insertInto("analytics_events")
      .values([row(91 * DAY, 0), row(89 * DAY, 1), row(10 * DAY, 2), row(DAY, 3), row(0, 4)])
      .execute();
    const ours = async () =>
      (await server.ctx.db.selectFrom("analytics_events").select("event_name").where("session_id", "=", tag).orderBy("received_at").execute()).map(
        (item) => item.event_name,
      );
    await pruneAnalytics(server.ctx.db, now, { analyticsRetentionDays: 90, analyticsMaxRows: 1_000_000 });
    assert.deepEqual(await ours(), ["kept_1", "kept_2", "kept_3", "kept_4"]);
    const { total } = await server.ctx.db.selectFrom("analytics_events").select((eb) => eb.fn.countAll<number>().as("total")).executeTakeFirstOrThrow();
    await pruneAnalytics(server.ctx.db, now, { analyticsRetentionDays: 90, analyticsMaxRows: Number(total) - 2 });
    const left = await ours();
    assert.ok(!left.includes("kept_1") && left.includes("kept_4"), left.join());
  });

  const settings: Array<[Record<string, string>, Partial<LimitsConfig> | RegExp]> = [
    [{}, { analyticsRetentionDays: 90, trustProxy: false }],
    [{ QUORVEL_ANALYTICS_RETENTION_DAYS: "30", QUORVEL_ANALYTICS_MAX_ROWS: "5000" }, { analyticsRetentionDays: 30, analyticsMaxRows: 5000 }],
    [{ QUORVEL_TRUST_PROXY: "1" }, { trustProxy: 1 }],
    [{ QUORVEL_TRUST_PROXY: "10.0.0.0/8, 192.168.1.5" }, { trustProxy: ["10.0.0.0/8", "192.168.1.5"] }],
    [{ QUORVEL_TRUST_PROXY: "the balancer" }, /QUORVEL_TRUST_PROXY/],
    [{ QUORVEL_ANALYTICS_RETENTION_DAYS: "0" }, /QUORVEL_ANALYTICS_RETENTION_DAYS/],
  ];
  for (const [env, expected] of settings) {
    test(`settings ${JSON.stringify(env)}`, () => {
      if (expected instanceof RegExp) assert.throws(() => loadLimits(env), expected);
      else assert.deepEqual({ ...loadLimits(env), ...expected }, loadLimits(env));
    });
  }
});

describe("the per-address code limit a client cannot step around", () => {
  const sendFrom = (server: TestServer, phone: string, device: string, forwardedFor?: string) =>
    call(server, "POST", "/verification-codes", {
      body: { phone, agreed_terms: true, scene: "login_register" },
      headers: { "X-Device-Id": device, ...(forwardedFor ? { "X-Forwarded-For": forwardedFor } : {}) },
    });
  const limits = { ...DEFAULT_LIMITS, codesPerAddressDaily: 4 };

  test("a fresh X-Device-Id and a forged X-Forwarded-For on every request are still limited by the address", async () => {
    const server = await startServer({ now: freshMinute(), config: { limits } });
    try {
      const answers = await burst(6, (index) => sendFrom(server, randomPhone(), crypto.randomUUID(), `203.0.113.${index}`));
      assert.deepEqual(answers.map((answer) => answer.status), [200, 200, 200, 200, 429, 429]);
      assert.equal(answers[4].msg, "RISK_LIMITED");
      server.clock.advance(DAY);
      assert.equal((await sendFrom(server, randomPhone(), crypto.randomUUID())).status, 200, "the next day opens again");
    } finally {
      await server.close();
    }
  });

  test("behind a trusted proxy each forwarded address has its own limit", async () => {
    const server = await startServer({ now: freshMinute(), config: { limits: { ...limits, trustProxy: 1 } } });
    try {
      const first = await burst(5, () => sendFrom(server, randomPhone(), crypto.randomUUID(), "198.51.100.7"));
      assert.deepEqual(first.map((answer) => answer.status), [200, 200, 200, 200, 429]);
      // The client's own X-Forwarded-For entry before the proxy's is not believed.
      const spoofed = await sendFrom(server, randomPhone(), crypto.randomUUID(), "203.0.113.9, 198.51.100.7");
      assert.equal(spoofed.status, 429);
      assert.equal((await sendFrom(server, randomPhone(), crypto.randomUUID(), "198.51.100.8")).status, 200);
    } finally {
      await server.close();
    }
  });

  test("the per-phone limit still comes first", async () => {
    const server = await startServer({ now: freshMinute(), config: { limits } });
    try {
      const phone = randomPhone();
      assert.equal((await sendFrom(server, phone, "d1")).status, 200);
      const again = await sendFrom(server, phone, "d2");
      assert.equal(again.msg, "VERIFICATION_CODE_SEND_COOLDOWN");
      assert.equal(CODE_RULES.cooldownSeconds, 60);
    } finally {
      await server.close();
    }
  });
});
