import assert from "node:assert/strict";
import crypto from "node:crypto";
import { after, before, describe, test } from "node:test";
import { pruneExpired } from "../src/maintenance.js";
import { LOGIN_SESSION_LIFETIME_SECONDS } from "../src/wechat/login-sessions.js";
import { call, expectOk, startServer, type TestServer } from "./helpers/server.js";
import { createLogin, decideOnAuthPage, openAuthPage, pollPath, wechatSignIn } from "./helpers/wechat.js";

const freshOpenId = () => `dev-${crypto.randomUUID()}`;

describe("WeChat QR login with the development authorisation page", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer();
  });
  after(() => server.close());

  test("a new login points at the service's own page and expires after its lifetime", async () => {
    const login = await createLogin(server);
    assert.ok(login.auth_url.startsWith(`${server.baseUrl}/wechat/dev-authorize/`));
    assert.ok(login.state.length >= 32);
    assert.equal(login.expires_at, server.clock.now + LOGIN_SESSION_LIFETIME_SECONDS);
    const other = await createLogin(server);
    assert.notEqual(other.state, login.state);
  });

  test("pending, then approved: the poll hands out a session for a new account without a phone, once", async () => {
    const login = await createLogin(server);
    assert.deepEqual(await expectOk(server, "GET", pollPath(login.state)), { status: "pending" });
    const approved = await decideOnAuthPage(login.auth_url, "approve", freshOpenId());
    assert.equal(approved.status, 200);
    assert.match(approved.html, /已同意授权/);

    const answer = await expectOk(server, "GET", pollPath(login.state));
    assert.equal(answer.status, "success");
    assert.equal(answer.auth.is_new_user, true);
    assert.equal(answer.auth.user.phone, null);
    assert.equal(answer.auth.user.phone_bound, false);
    const me = await call(server, "GET", "/me", { token: answer.auth.token });
    assert.deepEqual([me.status, me.msg], [403, "PHONE_BINDING_REQUIRED"]);

    const again = await expectOk(server, "GET", pollPath(login.state));
    assert.deepEqual(again, { status: "failed", message: "WECHAT_LOGIN_SESSION_INVALID" });
  });

  test("the same WeChat identity finds the same account on its next login", async () => {
    const openId = freshOpenId();
    const first = await wechatSignIn(server, openId);
    const second = await wechatSignIn(server, openId);
    assert.equal(second.user.id, first.user.id);
    assert.equal(second.is_new_user, false);
    assert.notEqual(second.token, first.token);
  });

  test("refusing on the page makes the poll answer failed", async () => {
    const login = await createLogin(server);
    const refused = await decideOnAuthPage(login.auth_url, "refuse");
    assert.equal(refused.status, 200);
    assert.match(refused.html, /已拒绝授权/);
    assert.deepEqual(await expectOk(server, "GET", pollPath(login.state)), { status: "failed", message: "WECHAT_OAUTH_INVALID" });
  });

  test("a login past its expiry polls as expired and can no longer be approved", async () => {
    const login = await createLogin(server);
    server.clock.advance(LOGIN_SESSION_LIFETIME_SECONDS);
    assert.deepEqual(await expectOk(server, "GET", pollPath(login.state)), { status: "expired" });
    const page = await openAuthPage(login.auth_url);
    assert.equal(page.status, 410);
    assert.match(page.html, /二维码已过期/);
    const late = await decideOnAuthPage(login.auth_url, "approve", freshOpenId());
    assert.equal(late.status, 410);
    assert.deepEqual(await expectOk(server, "GET", pollPath(login.state)), { status: "expired" });
  });

  test("an approval not collected before the expiry is not handed out", async () => {
    const login = await createLogin(server);
    await decideOnAuthPage(login.auth_url, "approve", freshOpenId());
    server.clock.advance(LOGIN_SESSION_LIFETIME_SECONDS);
    assert.deepEqual(await expectOk(server, "GET", pollPath(login.state)), { status: "expired" });
  });

  test("a login is decided once", async () => {
    const login = await createLogin(server);
    await decideOnAuthPage(login.auth_url, "refuse");
    const second = await decideOnAuthPage(login.auth_url, "approve", freshOpenId());
    assert.equal(second.status, 409);
    assert.match(second.html, /该二维码已使用/);
    assert.equal((await expectOk(server, "GET", pollPath(login.state))).status, "failed");
  });

  const badDecisions: Array<[string, Record<string, string>]> = [
    ["no decision", { open_id: "dev-user" }],
    ["an unknown decision", { decision: "maybe", open_id: "dev-user" }],
    ["approval without an account", { decision: "approve", open_id: "  " }],
    ["approval with an overlong account", { decision: "approve", open_id: "x".repeat(65) }],
  ];
  for (const [name, form] of badDecisions) {
    test(`the page answers ${name} with an error and leaves the login pending`, async () => {
      const login = await createLogin(server);
      const response = await fetch(login.auth_url, {
        method: "POST",
        headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: new URLSearchParams(form).toString(),
      });
      assert.equal(response.status, 400);
      assert.deepEqual(await expectOk(server, "GET", pollPath(login.state)), { status: "pending" });
    });
  }

  test("an unknown state is refused by the poll and the page", async () => {
    const answer = await call(server, "GET", pollPath("not-a-real-state"));
    assert.equal(answer.status, 404);
    assert.equal(answer.msg, "WECHAT_LOGIN_SESSION_INVALID");
    const page = await openAuthPage(`${server.baseUrl}/wechat/dev-authorize/not-a-real-state`);
    assert.equal(page.status, 404);
    assert.match(page.html, /二维码无效/);
  });

  test("the page can be framed by the app and loopback pages, runs no script and offers both answers", async () => {
    const login = await createLogin(server);
    const page = await openAuthPage(login.auth_url);
    assert.equal(page.status, 200);
    assert.match(page.headers.get("content-type") ?? "", /^text\/html/);
    const policy = page.headers.get("content-security-policy") ?? "";
    assert.match(policy, /frame-ancestors [^;]*app:\/\/localhost/);
    assert.match(policy, /frame-ancestors [^;]*http:\/\/127\.0\.0\.1:\*/);
    assert.match(policy, /frame-ancestors [^;]*https:\/\/app\.example\.test/);
    assert.match(policy, /default-src 'none'/);
    assert.equal(page.headers.get("x-frame-options"), null);
    assert.doesNotMatch(page.html, /<script/i);
    assert.match(page.html, /<form method="post">/);
    assert.match(page.html, /value="approve">同意</);
    assert.match(page.html, /value="refuse"[^>]*>拒绝</);
  });

  test("logins a day past their expiry are pruned; recent ones stay", async () => {
    const old = await createLogin(server);
    server.clock.advance(LOGIN_SESSION_LIFETIME_SECONDS + 86_400 + 1);
    const recent = await createLogin(server);
    await pruneExpired(server.ctx.db, server.clock.now);
    assert.equal((await call(server, "GET", pollPath(old.state))).msg, "WECHAT_LOGIN_SESSION_INVALID");
    assert.deepEqual(await expectOk(server, "GET", pollPath(recent.state)), { status: "pending" });
  });

  test("the log never carries a login's state", async () => {
    const login = await createLogin(server);
    await expectOk(server, "GET", pollPath(login.state));
    await openAuthPage(login.auth_url);
    await decideOnAuthPage(login.auth_url, "refuse");
    assert.ok(!server.logLines.join("").includes(login.state));
  });
});
