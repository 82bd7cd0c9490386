import assert from "node:assert/strict";
import crypto from "node:crypto";
import http from "node:http";
import type { AddressInfo } from "node:net";
import { after, before, describe, test } from "node:test";
import { WechatBindings } from "../src/accounts/wechat-binding.js";
import { ServiceError } from "../src/http/envelope.js";
import type { WechatIdentity } from "../src/wechat/identities.js";
import { WechatOpenPlatform, type OAuthWechatProvider, type WechatAppConfig } from "../src/wechat/provider.js";
import { call, expectOk, randomPhone, signIn, startServer, type TestServer, type TestUser } from "./helpers/server.js";
import { createLogin, pollPath } from "./helpers/wechat.js";

const CALLBACK_URL = "https://quorvel.example.test/api/v1/wechat/oauth-callback";

/** Stands in for WeChat: each code it was given names one WeChat account; other codes are refused. */
class TestWechat implements OAuthWechatProvider {
  readonly kind = "wechat";
  readonly exchanged: string[] = [];
  private readonly codes = new Map<string, string>();

  authUrl(state: string): string {
    const url = new URL("https://open.weixin.qq.com/connect/qrconnect");
    url.searchParams.set("redirect_uri", CALLBACK_URL);
    url.searchParams.set("state", state);
    return url.toString();
  }

  async identityOf(code: string): Promise<WechatIdentity> {
    this.exchanged.push(code);
    const openId = this.codes.get(code);
    if (!openId) throw new ServiceError(502, "WECHAT_OAUTH_INVALID", "invalid code");
    return { provider: "wechat", openId };
  }

  /** A fresh code that WeChat would answer with `openId`. */
  codeFor(openId: string): string {
    const code = `code-${crypto.randomUUID()}`;
    this.codes.set(code, openId);
    return code;
  }
}

const newOpenId = () => `union-${crypto.randomUUID()}`;

describe("WeChat binding through the OAuth callback", () => {
  let server: TestServer;
  const wechat = new TestWechat();
  before(async () => {
    server = await startServer({ wechatProvider: wechat });
  });
  after(() => server.close());

  const createBinding = (user: TestUser) =>
    expectOk<{ auth_url: string; state: string; expires_at: number }>(server, "POST", "/me/wechat-binding-sessions", { token: user.token });
  const poll = (user: TestUser, state: string) => call(server, "GET", `/me/wechat-binding-sessions/${encodeURIComponent(state)}`, { token: user.token });
  const identitiesOf = async (user: TestUser) =>
    (await server.ctx.db.selectFrom("wechat_identities").select("open_id").where("user_id", "=", user.id).execute()).map((row) => row.open_id);
  const isBound = async (user: TestUser) => (await expectOk(server, "GET", "/me/wechat-binding", { token: user.token })).bound as boolean;

  /** WeChat sends the frame to the callback, as after the person answered on the phone. */
  async function callback(query: Record<string, string>) {
    const response = await fetch(`${server.baseUrl}/wechat/oauth-callback?${new URLSearchParams(query)}`);
    return { status: response.status, html: await response.text() };
  }

  async function bindWith(user: TestUser, openId: string) {
    const session = await createBinding(user);
    const page = await callback({ state: session.state, code: wechat.codeFor(openId) });
    return { session, page, answer: (await poll(user, session.state)).data };
  }

  test("the session points at WeChat with its own state; the callback binds the creator and the poll sees it", async () => {
    const user = await signIn(server);
    const session = await createBinding(user);
    const url = new URL(session.auth_url);
    assert.equal(url.origin, "https://open.weixin.qq.com");
    assert.equal(url.searchParams.get("state"), session.state);
    assert.ok(session.state.length >= 40, "the state is long enough not to be guessed");
    assert.notEqual((await createBinding(user)).state, session.state);
    assert.equal((await poll(user, session.state)).data.status, "pending");

    const openId = newOpenId();
    const code = wechat.codeFor(openId);
    const page = await callback({ state: session.state, code });
    assert.equal(page.status, 200);
    assert.match(page.html, /绑定成功/);
    assert.deepEqual((await poll(user, session.state)).data, { status: "success" });
    assert.equal(await isBound(user), true);

    // A later WeChat login of that identity opens the same account.
    const login = await createLogin(server);
    await callback({ state: login.state, code: wechat.codeFor(openId) });
    const signedIn = await expectOk(server, "GET", pollPath(login.state));
    assert.equal(signedIn.auth.user.id, user.id);

    const log = server.logLines.join("");
    assert.ok(!log.includes(session.state) && !log.includes(code), "neither the state nor the code is logged");
  });

  test("the state is used once: a replayed callback is refused before any code is exchanged", async () => {
    const user = await signIn(server);
    const first = newOpenId();
    const { session, answer } = await bindWith(user, first);
    assert.equal(answer.status, "success");
    const exchangedBefore = wechat.exchanged.length;
    const replay = await callback({ state: session.state, code: wechat.codeFor(newOpenId()) });
    assert.equal(replay.status, 409);
    assert.equal(wechat.exchanged.length, exchangedBefore);
    assert.deepEqual(await identitiesOf(user), [first]);
  });

  test("two callbacks with one state at the same moment bind once", async () => {
    const user = await signIn(server);
    const session = await createBinding(user);
    const pages = await Promise.all([
      callback({ state: session.state, code: wechat.codeFor(newOpenId()) }),
      callback({ state: session.state, code: wechat.codeFor(newOpenId()) }),
    ]);
    assert.deepEqual(pages.map((page) => page.status).sort(), [200, 409]);
    assert.equal((await identitiesOf(user)).length, 1);
    assert.equal((await poll(user, session.state)).data.status, "success");
  });

  test("an expired session is refused at the callback and polls as expired", async () => {
    const user = await signIn(server);
    const session = await createBinding(user);
    server.clock.advance(301);
    const exchangedBefore = wechat.exchanged.length;
    const page = await callback({ state: session.state, code: wechat.codeFor(newOpenId()) });
    assert.equal(page.status, 410);
    assert.match(page.html, /二维码已过期/);
    assert.equal(wechat.exchanged.length, exchangedBefore);
    assert.equal((await poll(user, session.state)).data.status, "expired");
    assert.equal(await isBound(user), false);
  });

  test("only the creator sees the session, and an unknown state changes nothing", async () => {
    const user = await signIn(server);
    const stranger = await signIn(server);
    const session = await createBinding(user);
    assert.equal((await poll(stranger, session.state)).msg, "WECHAT_BINDING_SESSION_INVALID");
    const unknown = await callback({ state: "no-such-state", code: wechat.codeFor(newOpenId()) });
    assert.equal(unknown.status, 404);
    assert.equal((await poll(user, session.state)).data.status, "pending");
  });

  describe("failed bindings are reported to the poll with their code", () => {
    const cases: Array<[string, (user: TestUser) => Promise<Record<string, string>>, string]> = [
      [
        "a WeChat already bound to another account",
        async () => {
          const owner = await signIn(server);
          const openId = newOpenId();
          assert.equal((await bindWith(owner, openId)).answer.status, "success");
          return { code: wechat.codeFor(openId) };
        },
        "WECHAT_BOUND_TO_ANOTHER_USER",
      ],
      [
        "a second WeChat for an account that has one",
        async (user) => {
          assert.equal((await bindWith(user, newOpenId())).answer.status, "success");
          return { code: wechat.codeFor(newOpenId()) };
        },
        "WECHAT_ALREADY_BOUND",
      ],
      ["a code WeChat refuses", async () => ({ code: "forged-code" }), "WECHAT_OAUTH_INVALID"],
      ["no code (the person declined)", async () => ({}), "WECHAT_OAUTH_INVALID"],
      [
        "a creator disabled before the answer came",
        async (user) => {
          await server.ctx.db.updateTable("users").set({ status: "disabled" }).where("id", "=", user.id).execute();
          return { code: wechat.codeFor(newOpenId()) };
        },
        "INACTIVE_USER",
      ],
    ];
    for (const [name, prepare, errorCode] of cases) {
      test(name, async () => {
        const user = await signIn(server);
        const session = await createBinding(user);
        const query = await prepare(user);
        const linkedBefore = await identitiesOf(user);
        const page = await callback({ ...query, state: session.state });
        assert.match(page.html, /绑定失败|已取消授权/);
        // Read from the store: a disabled account can no longer ask the service itself.
        const answer = await new WechatBindings(server.ctx.db, server.ctx.clock).poll(user.id, session.state);
        assert.deepEqual(answer.status === "failed" ? answer.error_code : answer.status, errorCode);
        assert.deepEqual(await identitiesOf(user), linkedBefore);
      });
    }
  });
});

/** WeChat's code exchange on loopback: `code` answers `unionId`, anything else is refused. */
function startWechatApi(code: string, unionId: string): Promise<http.Server> {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url ?? "/", "http://localhost");
    const valid = url.pathname === "/sns/oauth2/access_token" && url.searchParams.get("code") === code;
    response.setHeader("Content-Type", "application/json");
    response.end(JSON.stringify(valid ? { access_token: "t", openid: "open-x", unionid: unionId } : { errcode: 40029, errmsg: "invalid code" }));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

describe("WeChat binding in production mode, with the WeChat Open Platform provider", () => {
  const app: WechatAppConfig = { appId: "wx-test-app", appSecret: "test-secret", redirectUrl: CALLBACK_URL };
  const unionId = newOpenId();
  const sentCodes = new Map<string, string>();
  let server: TestServer;
  let wechatApi: http.Server;
  before(async () => {
    wechatApi = await startWechatApi("good-code", unionId);
    server = await startServer({
      testCode: null,
      config: { mode: "production", smsWebhookUrl: "http://127.0.0.1:9/sms", wechat: app },
      sender: { send: async ({ phone, code }) => void sentCodes.set(phone, code) },
      wechatProvider: new WechatOpenPlatform(app, `http://127.0.0.1:${(wechatApi.address() as AddressInfo).port}`),
    });
  });
  after(async () => {
    await server.close();
    wechatApi.close();
  });

  test("a signed-in account binds its WeChat, which then signs that account in", async () => {
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", {
      body: { phone, agreed_terms: true, scene: "login_register" },
      headers: { "X-Device-Id": `device-${phone}` },
    });
    const { token, user } = await expectOk(server, "POST", "/login", { body: { phone, code: sentCodes.get(phone) } });

    const session = await expectOk(server, "POST", "/me/wechat-binding-sessions", { token });
    const url = new URL(session.auth_url);
    assert.deepEqual(
      [url.origin, url.searchParams.get("state"), url.searchParams.get("redirect_uri")],
      ["https://open.weixin.qq.com", session.state, CALLBACK_URL],
    );
    const page = await fetch(`${server.baseUrl}/wechat/oauth-callback?${new URLSearchParams({ code: "good-code", state: session.state })}`);
    assert.equal(page.status, 200);
    assert.match(await page.text(), /绑定成功/);
    assert.deepEqual(await expectOk(server, "GET", `/me/wechat-binding-sessions/${session.state}`, { token }), { status: "success" });
    assert.equal((await expectOk(server, "GET", "/me/wechat-binding", { token })).bound, true);

    const login = await createLogin(server);
    await fetch(`${server.baseUrl}/wechat/oauth-callback?${new URLSearchParams({ code: "good-code", state: login.state })}`);
    assert.equal((await expectOk(server, "GET", pollPath(login.state))).auth.user.id, user.id);
  });
});
