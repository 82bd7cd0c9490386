import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { createApp } from "../src/app.js";
import { CODE_RULES } from "../src/accounts/verification.js";
import { ConfigError, loadConfig } from "../src/config.js";
import { call, expectOk, randomPhone, startServer, TEST_CODE, type TestServer } from "./helpers/server.js";

const sendBody = (phone: string, extra: Record<string, unknown> = {}) => ({
  body: { phone, agreed_terms: true, scene: "login_register", ...extra },
  headers: { "X-Device-Id": `device-${phone}` },
});

describe("verification codes with the fixed test code", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer();
  });
  after(() => server.close());

  const refusedSends: Array<[string, unknown, number, string]> = [
    ["a number beginning with 12", { phone: "12912345678", agreed_terms: true }, 400, "INVALID_PHONE"],
    ["ten digits", { phone: "1391234567", agreed_terms: true }, 400, "INVALID_PHONE"],
    ["blanks inside", { phone: "139 1234 5678", agreed_terms: true }, 400, "INVALID_PHONE"],
    ["a number instead of text", { phone: 13912345678, agreed_terms: true }, 400, "INVALID_PHONE"],
    ["no phone", { agreed_terms: true }, 400, "INVALID_PHONE"],
    ["terms not agreed", { phone: "13912345678", agreed_terms: false }, 400, "TERMS_NOT_ACCEPTED"],
    ["terms missing", { phone: "13912345678" }, 400, "TERMS_NOT_ACCEPTED"],
    ["terms as text", { phone: "13912345678", agreed_terms: "true" }, 400, "TERMS_NOT_ACCEPTED"],
    ["an unknown scene", { phone: "13912345678", agreed_terms: true, scene: "other" }, 400, "INVALID_REQUEST"],
  ];
  for (const [name, body, status, code] of refusedSends) {
    test(`sending is refused for ${name} with ${code}`, async () => {
      const answer = await call(server, "POST", "/verification-codes", { body });
      assert.equal(answer.status, status);
      assert.match(answer.msg, new RegExp(`^${code}(:|$)`));
    });
  }

  test("a second send within the cool-down is refused, and allowed after it", async () => {
    const phone = randomPhone();
    const first = await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    assert.equal(first.cooldown_seconds, CODE_RULES.cooldownSeconds);
    server.clock.advance(CODE_RULES.cooldownSeconds - 1);
    const early = await call(server, "POST", "/verification-codes", sendBody(phone));
    assert.equal(early.status, 429);
    assert.equal(early.msg, "VERIFICATION_CODE_SEND_COOLDOWN");
    server.clock.advance(1);
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
  });

  test("a phone gets at most the daily number of codes", async () => {
    const phone = randomPhone();
    for (let sent = 0; sent < CODE_RULES.dailyLimitPerPhone; sent++) {
      await expectOk(server, "POST", "/verification-codes", sendBody(phone));
      server.clock.advance(CODE_RULES.cooldownSeconds);
    }
    const over = await call(server, "POST", "/verification-codes", sendBody(phone));
    assert.equal(over.msg, "VERIFICATION_CODE_SEND_LIMIT_EXCEEDED");
    server.clock.advance(86_400);
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
  });

  test("one device asking for many phones is limited", async () => {
    const headers = { "X-Device-Id": "device-many-phones" };
    for (let sent = 0; sent < CODE_RULES.dailyLimitPerDevice; sent++) {
      await expectOk(server, "POST", "/verification-codes", { ...sendBody(randomPhone()), headers });
    }
    const over = await call(server, "POST", "/verification-codes", { ...sendBody(randomPhone()), headers });
    assert.equal(over.msg, "RISK_LIMITED");
  });

  test("login creates the account once and signs the same account in later", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    const first = await expectOk(server, "POST", "/login", { body: { phone, code: TEST_CODE } });
    assert.equal(first.is_new_user, true);
    assert.equal(first.user.phone, phone);
    assert.equal(first.user.phone_bound, true);
    assert.equal(typeof first.token, "string");

    server.clock.advance(CODE_RULES.cooldownSeconds);
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    const second = await expectOk(server, "POST", "/login", { body: { phone, code: TEST_CODE } });
    assert.equal(second.is_new_user, false);
    assert.equal(second.user.id, first.user.id);
    assert.notEqual(second.token, first.token);
  });

  test("a code signs in only once", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    await expectOk(server, "POST", "/login", { body: { phone, code: TEST_CODE } });
    const again = await call(server, "POST", "/login", { body: { phone, code: TEST_CODE } });
    assert.equal(again.msg, "VERIFICATION_CODE_INVALID");
  });

  test("login without a requested code is refused", async () => {
    const answer = await call(server, "POST", "/login", { body: { phone: randomPhone(), code: TEST_CODE } });
    assert.equal(answer.status, 400);
    assert.equal(answer.msg, "VERIFICATION_CODE_INVALID");
  });

  test("an expired code is refused", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    server.clock.advance(CODE_RULES.lifetimeSeconds);
    const answer = await call(server, "POST", "/login", { body: { phone, code: TEST_CODE } });
    assert.equal(answer.msg, "VERIFICATION_CODE_EXPIRED");
  });

  test("repeated wrong codes lock the code, even against the right one", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    const wrong = "000000";
    const answers: string[] = [];
    for (let attempt = 0; attempt < CODE_RULES.maxWrongAttempts; attempt++) {
      answers.push((await call(server, "POST", "/login", { body: { phone, code: wrong } })).msg);
    }
    assert.deepEqual(answers, [
      ...Array(CODE_RULES.maxWrongAttempts - 1).fill("VERIFICATION_CODE_INVALID"),
      "VERIFICATION_CODE_LOCKED",
    ]);
    const right = await call(server, "POST", "/login", { body: { phone, code: TEST_CODE } });
    assert.equal(right.msg, "VERIFICATION_CODE_LOCKED");
  });

  test("malformed codes count as wrong codes", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    for (const code of ["12345", "abcdef", 246810, null]) {
      const answer = await call(server, "POST", "/login", { body: { phone, code } });
      assert.equal(answer.msg, "VERIFICATION_CODE_INVALID", `code ${JSON.stringify(code)}`);
    }
  });

  test("login checks the phone format", async () => {
    const answer = await call(server, "POST", "/login", { body: { phone: "abc", code: TEST_CODE } });
    assert.equal(answer.msg, "INVALID_PHONE");
  });
});

describe("verification codes in development mode without a fixed code", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer({ testCode: null });
  });
  after(() => server.close());

  test("the code is written to the service log and signs the user in", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    const line = server.logLines.find((text) => text.includes("[verification-code]"));
    assert.ok(line, "a log line carries the code");
    const code = /code (\d{6})/.exec(line)?.[1];
    assert.ok(code);
    assert.ok(!line.includes(phone), "the log shows the phone only masked");
    const login = await expectOk(server, "POST", "/login", { body: { phone, code } });
    assert.equal(login.user.phone, phone);
  });

  test("codes are stored only as hashes", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    const line = server.logLines.filter((text) => text.includes("[verification-code]")).at(-1)!;
    const code = /code (\d{6})/.exec(line)![1];
    const rows = await server.ctx.db.selectFrom("verification_codes").selectAll().where("phone", "=", phone).execute();
    assert.equal(rows.length, 1);
    assert.ok(!JSON.stringify(rows).includes(`"${code}"`));
  });

  test("a code that cannot be delivered is not kept", async () => {
    const failing = await startServer({ sender: { send: async () => Promise.reject(new Error("gateway down")) } });
    try {
      const phone = randomPhone();
      const answer = await call(failing, "POST", "/verification-codes", sendBody(phone));
      assert.equal(answer.status, 502);
      assert.match(answer.msg, /^INTERNAL/);
      const rows = await failing.ctx.db.selectFrom("verification_codes").selectAll().where("phone", "=", phone).execute();
      assert.equal(rows.length, 0);
    } finally {
      await failing.close();
    }
  });
});

describe("production mode", () => {
  const productionEnv = {
    QUORVEL_SERVER_MODE: "production",
    QUORVEL_SMS_WEBHOOK_URL: "http://127.0.0.1:9/sms",
    QUORVEL_WECHAT_APP_ID: "wx-test-app",
    QUORVEL_WECHAT_APP_SECRET: "test-secret",
    QUORVEL_WECHAT_REDIRECT_URL: "https://quorvel.example.test/api/v1/wechat/oauth-callback",
    QUORVEL_DB: ":memory:",
  };

  test("the configuration refuses a fixed test code", () => {
    assert.throws(() => loadConfig({ ...productionEnv, QUORVEL_TEST_CODE: "123456" }), ConfigError);
    assert.doesNotThrow(() => loadConfig(productionEnv));
  });

  test("the configuration refuses to print codes to the log", () => {
    assert.throws(() => loadConfig({ QUORVEL_SERVER_MODE: "production" }), /QUORVEL_SMS_WEBHOOK_URL/);
  });

  test("the service cannot be created with a fixed code in production", async () => {
    const config = { ...loadConfig(productionEnv), testCode: "123456" };
    await assert.rejects(createApp({ config }), ConfigError);
  });

  test("the service process exits with a message", () => {
    const entry = path.join(import.meta.dirname, "..", "src", "main.ts");
    const result = spawnSync(process.execPath, ["--import", "tsx", entry], {
      env: { ...process.env, ...productionEnv, QUORVEL_TEST_CODE: "123456", QUORVEL_SERVER_PORT: "0" },
      encoding: "utf8",
      timeout: 20_000,
    });
    assert.notEqual(result.status, 0);
    assert.match(result.stderr, /QUORVEL_TEST_CODE is refused in production mode/);
  });
});
