import assert from "node:assert/strict";
import http from "node:http";
import type { AddressInfo } from "node:net";
import { after, before, describe, test } from "node:test";
import { createApp } from "../src/app.js";
import { ConfigError, loadConfig } from "../src/config.js";
import { DevelopmentWechat, WechatOpenPlatform, type WechatAppConfig } from "../src/wechat/provider.js";
import { call, expectOk, startServer, type TestServer } from "./helpers/server.js";
import { createLogin, pollPath } from "./helpers/wechat.js";

const wechatEnv = {
  QUORVEL_WECHAT_APP_ID: "wx-test-app",
  QUORVEL_WECHAT_APP_SECRET: "test-secret",
  QUORVEL_WECHAT_REDIRECT_URL: "https://quorvel.example.test/api/v1/wechat/oauth-callback",
};
const productionEnv = {
  QUORVEL_SERVER_MODE: "production",
  QUORVEL_SMS_WEBHOOK_URL: "http://127.0.0.1:9/sms",
  QUORVEL_DB: ":memory:",
  ...wechatEnv,
};

describe("WeChat login configuration", () => {
  const refused: Array<[string, Record<string, string>, RegExp]> = [
    ["production without WeChat", { ...productionEnv, QUORVEL_WECHAT_APP_ID: "", QUORVEL_WECHAT_APP_SECRET: "", QUORVEL_WECHAT_REDIRECT_URL: "" }, /QUORVEL_WECHAT_APP_ID/],
    ["half a WeChat configuration", { QUORVEL_WECHAT_APP_ID: "wx-test-app" }, /needs all of/],
    ["a plain-http callback address", { ...wechatEnv, QUORVEL_WECHAT_REDIRECT_URL: "http://quorvel.example.test/cb" }, /https/],
  ];
  for (const [name, env, message] of refused) {
    test(`the configuration refuses ${name}`, () => {
      assert.throws(() => loadConfig(env), (error: unknown) => error instanceof ConfigError && message.test(error.message));
    });
  }

  test("development without WeChat uses the local page; with it, the real provider", () => {
    assert.equal(loadConfig({}).wechat, null);
    assert.deepEqual(loadConfig(wechatEnv).wechat, {
      appId: "wx-test-app",
      appSecret: "test-secret",
      redirectUrl: wechatEnv.QUORVEL_WECHAT_REDIRECT_URL,
    });
  });

  test("a production service cannot be created with the development authorisation page", async () => {
    await assert.rejects(createApp({ config: loadConfig(productionEnv), wechatProvider: new DevelopmentWechat() }), ConfigError);
  });
});

/** Answers WeChat's code exchange: "good-code" belongs to one user, anything else is refused. */
function startFakeWechatApi(): Promise<http.Server> {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url ?? "/", "http://localhost");
    const valid =
      url.pathname === "/sns/oauth2/access_token" &&
      url.searchParams.get("appid") === "wx-test-app" &&
      url.searchParams.get("secret") === "test-secret" &&
      url.searchParams.get("grant_type") === "authorization_code" &&
      url.searchParams.get("code") === "good-code";
    response.setHeader("Content-Type", "application/json");
    response.end(JSON.stringify(valid ? { access_token: "t", openid: "open-1", unionid: "union-1" } : { errcode: 40029, errmsg: "invalid code" }));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

describe("WeChat login in production mode", () => {
  let server: TestServer;
  let wechatApi: http.Server;
  const app: WechatAppConfig = { appId: "wx-test-app", appSecret: "test-secret", redirectUrl: wechatEnv.QUORVEL_WECHAT_REDIRECT_URL };
  before(async () => {
    wechatApi = await startFakeWechatApi();
    const apiBase = `http://127.0.0.1:${(wechatApi.address() as AddressInfo).port}`;
    server = await startServer({
      testCode: null,
      config: { mode: "production", smsWebhookUrl: "http://127.0.0.1:9/sms", wechat: app },
      sender: { send: async () => {} },
      wechatProvider: new WechatOpenPlatform(app, apiBase),
    });
  });
  after(async () => {
    await server.close();
    wechatApi.close();
  });

  const callbackPath = (query: Record<string, string>) => `${server.baseUrl}/wechat/oauth-callback?${new URLSearchParams(query)}`;

  test("the login points at WeChat's QR page and the development page is not served", async () => {
    const login = await createLogin(server);
    const url = new URL(login.auth_url);
    assert.equal(url.origin, "https://open.weixin.qq.com");
    assert.equal(url.searchParams.get("appid"), "wx-test-app");
    assert.equal(url.searchParams.get("state"), login.state);
    assert.equal(url.searchParams.get("redirect_uri"), app.redirectUrl);
    assert.equal(url.searchParams.get("scope"), "snsapi_login");
    const devPage = await fetch(`${server.baseUrl}/wechat/dev-authorize/${login.state}`);
    assert.equal(devPage.status, 404);
  });

  test("WeChat's callback with a good code signs the WeChat user in without a phone", async () => {
    const login = await createLogin(server);
    const page = await fetch(callbackPath({ code: "good-code", state: login.state }));
    assert.equal(page.status, 200);
    assert.match(await page.text(), /授权成功/);
    const answer = await expectOk(server, "GET", pollPath(login.state));
    assert.equal(answer.status, "success");
    assert.equal(answer.auth.user.phone_bound, false);
    const identity = await server.ctx.db.selectFrom("wechat_identities").selectAll().where("user_id", "=", answer.auth.user.id).executeTakeFirstOrThrow();
    assert.deepEqual([identity.provider, identity.open_id], ["wechat", "union-1"]);
    const log = server.logLines.join("");
    assert.ok(!log.includes(login.state) && !log.includes("good-code"));
  });

  const failures: Array<[string, Record<string, string>]> = [
    ["a code WeChat refuses", { code: "bad-code" }],
    ["no code (the user declined)", {}],
  ];
  for (const [name, query] of failures) {
    test(`WeChat's callback with ${name} fails the login`, async () => {
      const login = await createLogin(server);
      const page = await fetch(callbackPath({ ...query, state: login.state }));
      assert.match(await page.text(), /授权失败|已取消授权/);
      assert.deepEqual(await expectOk(server, "GET", pollPath(login.state)), { status: "failed", message: "WECHAT_OAUTH_INVALID" });
    });
  }

  test("a callback for an unknown login changes nothing", async () => {
    const page = await fetch(callbackPath({ code: "good-code", state: "unknown-state" }));
    assert.equal(page.status, 404);
    assert.equal((await call(server, "GET", pollPath("unknown-state"))).msg, "WECHAT_LOGIN_SESSION_INVALID");
  });
});
