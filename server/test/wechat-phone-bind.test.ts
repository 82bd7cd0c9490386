import assert from "node:assert/strict";
import crypto from "node:crypto";
import { describe, test } from "node:test";
import { call, expectOk, randomPhone, signIn, TEST_CODE, type TestServer } from "./helpers/server.js";
import { useService } from "./helpers/service.js";
import { wechatSignIn } from "./helpers/wechat.js";

const freshOpenId = () => `dev-${crypto.randomUUID()}`;

async function sendBindCode(server: TestServer, phone: string): Promise<void> {
  await expectOk(server, "POST", "/verification-codes", {
    body: { phone, agreed_terms: true, scene: "change_phone" },
    headers: { "X-Device-Id": `device-${phone}` },
  });
}

describe("binding a phone to an account that came in through WeChat", () => {
  const { server } = useService({ users: 0 });

  test("until a phone is bound the account may only bind one or sign out", async () => {
    const { token } = await wechatSignIn(server, freshOpenId());
    for (const [method, route] of [
      ["GET", "/me"],
      ["GET", "/session"],
      ["GET", "/todos"],
      ["POST", "/memos"],
      ["GET", "/me/settings"],
      ["GET", "/notifications"],
    ]) {
      const answer = await call(server, method, route, { token, body: method === "POST" ? {} : undefined });
      assert.equal(answer.status, 403, `${method} ${route}`);
      assert.equal(answer.msg, "PHONE_BINDING_REQUIRED", `${method} ${route}`);
    }
    await expectOk(server, "POST", "/logout", { token });
    assert.equal((await call(server, "GET", "/me", { token })).msg, "INVALID_SESSION");
  });

  test("a wrong code binds nothing; the right one binds the phone and opens the account", async () => {
    const openId = freshOpenId();
    const { token, user } = await wechatSignIn(server, openId);
    const phone = randomPhone();
    await sendBindCode(server, phone);
    const wrongCode = TEST_CODE.replace(/\d$/, (digit) => String((Number(digit) + 1) % 10));
    const wrong = await call(server, "POST", "/wechat/phone-bind", { token, body: { phone, code: wrongCode } });
    assert.equal(wrong.status, 400);
    assert.equal(wrong.msg, "VERIFICATION_CODE_INVALID");
    assert.equal((await call(server, "GET", "/me", { token })).msg, "PHONE_BINDING_REQUIRED");

    const bound = await expectOk(server, "POST", "/wechat/phone-bind", { token, body: { phone, code: TEST_CODE } });
    assert.equal(bound.id, user.id);
    assert.equal(bound.phone, phone);
    assert.equal(bound.phone_bound, true);
    assert.deepEqual(await expectOk(server, "GET", "/me", { token }), bound);
    await expectOk(server, "GET", "/todos", { token });

    // Both ways in now reach the same account.
    const byWechat = await wechatSignIn(server, openId);
    assert.equal(byWechat.user.id, user.id);
    assert.equal(byWechat.user.phone_bound, true);
    const byPhone = await signIn(server, phone);
    assert.equal(byPhone.id, user.id);
  });

  test("a code sent for signing in does not bind", async () => {
    const { token } = await wechatSignIn(server, freshOpenId());
    const phone = randomPhone();
    await expectOk(server, "POST", "/verification-codes", {
      body: { phone, agreed_terms: true, scene: "login_register" },
      headers: { "X-Device-Id": `device-${phone}` },
    });
    const answer = await call(server, "POST", "/wechat/phone-bind", { token, body: { phone, code: TEST_CODE } });
    assert.equal(answer.msg, "VERIFICATION_CODE_INVALID");
  });

  test("a phone that belongs to another account is refused and the WeChat account stays without one", async () => {
    const owner = await signIn(server);
    const { token } = await wechatSignIn(server, freshOpenId());
    await sendBindCode(server, owner.phone);
    const answer = await call(server, "POST", "/wechat/phone-bind", { token, body: { phone: owner.phone, code: TEST_CODE } });
    assert.equal(answer.status, 409);
    assert.equal(answer.msg, "PHONE_ALREADY_EXISTS");
    assert.equal((await call(server, "GET", "/me", { token })).msg, "PHONE_BINDING_REQUIRED");
    assert.equal((await expectOk(server, "GET", "/me", { token: owner.token })).phone, owner.phone);
  });

  test("an account that already has a phone cannot bind another, and binding needs a session", async () => {
    const phoneUser = await signIn(server);
    const phone = randomPhone();
    await sendBindCode(server, phone);
    const answer = await call(server, "POST", "/wechat/phone-bind", { token: phoneUser.token, body: { phone, code: TEST_CODE } });
    assert.equal(answer.status, 409);
    assert.equal(answer.msg, "PHONE_ALREADY_BOUND");
    const anonymous = await call(server, "POST", "/wechat/phone-bind", { body: { phone, code: TEST_CODE } });
    assert.equal(anonymous.status, 401);
  });

  test("a malformed phone is refused", async () => {
    const { token } = await wechatSignIn(server, freshOpenId());
    const answer = await call(server, "POST", "/wechat/phone-bind", { token, body: { phone: "12345", code: TEST_CODE } });
    assert.equal(answer.msg, "INVALID_PHONE");
  });
});
