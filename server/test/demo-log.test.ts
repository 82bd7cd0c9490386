import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { ConfigError, loadConfig } from "../src/config.js";
import { loadLogSettings, type LogSettings } from "../src/logging/settings.js";
import { expectOk, randomPhone, startServer, type TestServer } from "./helpers/server.js";

const sendBody = (phone: string) => ({
  body: { phone, agreed_terms: true, scene: "login_register" },
  headers: { "X-Device-Id": `device-${phone}` },
});

const masked = (phone: string) => `${phone.slice(0, 3)}****${phone.slice(7)}`;

/** What each format shows of one sign-in: how to read the code, and what a request line looks like. */
const formats: Array<{ format: LogSettings["format"]; codeOf: (log: string, phone: string) => string | undefined; requestLine: RegExp }> = [
  {
    format: "pretty",
    codeOf: (log, phone) => new RegExp(`^ +验证码 (\\d{6}) → ${masked(phone).replace(/\*/g, "\\*")}$`, "m").exec(log)?.[1],
    requestLine: /DEBUG: GET \/api\/v1\/todos\?token=\*\*\* 200 \d+ms$/m,
  },
  {
    format: "json",
    codeOf: (log, phone) =>
      log
        .split("\n")
        .filter((line) => line.trim().length > 0)
        .map((line) => JSON.parse(line) as { signInCode?: { code: string; phone: string } })
        .find((record) => record.signInCode?.phone === masked(phone))?.signInCode?.code,
    requestLine: /"msg":"GET \/api\/v1\/todos\?token=\*\*\* 200 \d+ms"/,
  },
];

for (const { format, codeOf, requestLine } of formats) {
  describe(`the ${format} development log`, () => {
    let server: TestServer;
    before(async () => {
      server = await startServer({ testCode: null, config: { log: { format, level: "debug" } } });
    });
    after(() => server.close());

    test("shows the sign-in code for the masked phone, and neither the phone nor the session token", async () => {
      const phone = randomPhone();
      await expectOk(server, "POST", "/verification-codes", sendBody(phone));
      const code = codeOf(server.logLines.join(""), phone);
      assert.ok(code, `the log carries the code for ${masked(phone)}`);
      const login = await expectOk(server, "POST", "/login", { body: { phone, code } });
      await expectOk(server, "GET", "/todos", { token: login.token });
      // The notification socket takes its token in the address; a plain GET shows how that address is logged.
      await expectOk(server, "GET", `/todos?token=${login.token}`, { token: login.token });

      const log = server.logLines.join("");
      assert.match(log, requestLine);
      assert.ok(!log.includes(login.token), "the session token is never logged");
      assert.ok(!log.includes(phone), "the phone appears only masked");
      assert.ok(!/bearer/i.test(log), "no authorization header is logged");
    });
  });
}

describe("development request lines", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer({ config: { log: { format: "pretty", level: "info" } } });
  });
  after(() => server.close());

  test("stay out of the log at the default level, while the sign-in code still shows", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", sendBody(phone));
    await expectOk(server, "GET", "/health");
    const log = server.logLines.join("");
    assert.doesNotMatch(log, /\/api\/v1\/health/);
    assert.doesNotMatch(log, /incoming request|request completed/);
    assert.match(log, new RegExp(`验证码 \\d{6} → ${masked(phone).replace(/\*/g, "\\*")}`));
  });
});

describe("log settings", () => {
  const cases: Array<[string, Record<string, string>, "development" | "production", boolean, LogSettings | RegExp]> = [
    ["a development terminal", {}, "development", true, { format: "pretty", level: "info" }],
    ["development output to a file or pipe", {}, "development", false, { format: "json", level: "info" }],
    ["production on a terminal", {}, "production", true, { format: "json", level: "info" }],
    ["pretty lines asked for in a pipe", { QUORVEL_LOG_FORMAT: "pretty" }, "development", false, { format: "pretty", level: "info" }],
    ["request lines asked for", { QUORVEL_LOG_LEVEL: "debug" }, "development", true, { format: "pretty", level: "debug" }],
    ["pretty lines in production", { QUORVEL_LOG_FORMAT: "pretty" }, "production", true, /refused in production/],
    ["an unknown format", { QUORVEL_LOG_FORMAT: "colour" }, "development", true, /QUORVEL_LOG_FORMAT/],
    ["an unknown level", { QUORVEL_LOG_LEVEL: "loud" }, "development", true, /QUORVEL_LOG_LEVEL/],
  ];
  for (const [name, env, mode, terminal, expected] of cases) {
    test(`${name}: ${expected instanceof RegExp ? "refused" : `${expected.format} at ${expected.level}`}`, () => {
      if (expected instanceof RegExp) {
        assert.throws(() => loadLogSettings(env, mode, terminal), (error: unknown) => error instanceof ConfigError && expected.test(error.message));
      } else {
        assert.deepEqual(loadLogSettings(env, mode, terminal), expected);
      }
    });
  }

  test("the service configuration carries the log settings", () => {
    assert.equal(loadConfig({ QUORVEL_LOG_FORMAT: "json", QUORVEL_LOG_LEVEL: "warn" }).log?.level, "warn");
  });
});
