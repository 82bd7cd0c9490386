import assert from "node:assert/strict";
import crypto from "node:crypto";
import { after, before, describe, test } from "node:test";
import { call, expectOk, randomPhone, signIn, startServer, TEST_CODE, type TestServer, type TestUser } from "./helpers/server.js";
import { decideOnAuthPage, wechatSignIn } from "./helpers/wechat.js";

const PNG_HEADER = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const JPEG_HEADER = Buffer.from([0xff, 0xd8, 0xff, 0xe0]);

function webp(): Buffer {
  const bytes = Buffer.alloc(32);
  bytes.write("RIFF", 0, "latin1");
  bytes.write("WEBP", 8, "latin1");
  return bytes;
}

async function uploadAvatar(server: TestServer, token: string, data: Buffer, filename: string, type: string) {
  const form = new FormData();
  form.append("file", new Blob([new Uint8Array(data)], { type }), filename);
  const response = await fetch(`${server.baseUrl}/me/avatar`, { method: "PATCH", headers: { Authorization: `Bearer ${token}` }, body: form });
  return { status: response.status, ...((await response.json()) as { code: number; msg: string; data: any }) };
}

async function avatarRows(server: TestServer, userId: string): Promise<number> {
  const rows = await server.ctx.db.withTables<{ avatars: { user_id: string } }>().selectFrom("avatars").select("user_id").where("user_id", "=", userId).execute();
  return rows.length;
}

async function sendCode(server: TestServer, token: string | undefined, phone: string, scene: string) {
  return call(server, "POST", "/verification-codes", { token, body: { phone, agreed_terms: true, scene }, headers: { "X-Device-Id": `device-${crypto.randomUUID()}` } });
}

async function changeKey(server: TestServer, user: TestUser): Promise<{ change_phone_key: string; expires_at: number }> {
  const sent = await sendCode(server, user.token, user.phone, "change_phone_verify_old");
  assert.equal(sent.code, 0, sent.msg);
  return expectOk(server, "POST", "/me/phone/verify-old", { token: user.token, body: { code: TEST_CODE } });
}

describe("account settings on the service", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer();
  });
  after(() => server.close());

  describe("avatars", () => {
    test("JPEG, PNG and WebP are stored by their bytes and served with their type and nosniff", async () => {
      for (const [data, type] of [
        [Buffer.concat([PNG_HEADER, Buffer.alloc(64)]), "image/png"],
        [Buffer.concat([JPEG_HEADER, Buffer.alloc(64)]), "image/jpeg"],
        [webp(), "image/webp"],
      ] as const) {
        const user = await signIn(server);
        // The claimed type and name are wrong on purpose: the bytes decide.
        const answer = await uploadAvatar(server, user.token, data, "picture.gif", "application/octet-stream");
        assert.equal(answer.code, 0, answer.msg);
        assert.equal(answer.data.user.avatar, answer.data.url);
        assert.equal((await expectOk(server, "GET", "/me", { token: user.token })).avatar, answer.data.url);
        const served = await fetch(answer.data.url);
        assert.equal(served.status, 200);
        assert.equal(served.headers.get("content-type"), type);
        assert.equal(served.headers.get("x-content-type-options"), "nosniff");
        assert.deepEqual(Buffer.from(await served.arrayBuffer()), data);
      }
    });

    test("a PNG-named SVG and a picture of 5 MB and one byte are refused and nothing is stored", async () => {
      const user = await signIn(server);
      const svg = Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>');
      const refusedSvg = await uploadAvatar(server, user.token, svg, "avatar.png", "image/png");
      assert.equal(refusedSvg.status, 400);
      assert.equal(refusedSvg.msg, "AVATAR_TYPE_UNSUPPORTED");
      const tooLarge = Buffer.concat([PNG_HEADER, Buffer.alloc(5 * 1024 * 1024 + 1 - PNG_HEADER.length)]);
      const refusedLarge = await uploadAvatar(server, user.token, tooLarge, "avatar.png", "image/png");
      assert.equal(refusedLarge.status, 400);
      assert.equal(refusedLarge.msg, "AVATAR_TOO_LARGE");
      assert.equal(await avatarRows(server, user.id), 0);
      assert.equal((await expectOk(server, "GET", "/me", { token: user.token })).avatar, "");
    });

    test("a new picture replaces the old one, which is no longer served", async () => {
      const user = await signIn(server);
      const first = await uploadAvatar(server, user.token, Buffer.concat([PNG_HEADER, Buffer.alloc(8)]), "a.png", "image/png");
      const second = await uploadAvatar(server, user.token, webp(), "b.webp", "image/webp");
      assert.equal(second.code, 0);
      assert.equal((await fetch(first.data.url)).status, 404);
      assert.equal(await avatarRows(server, user.id), 1);
    });
  });

  describe("profile", () => {
    test("nickname limits and time zone checks", async () => {
      const user = await signIn(server);
      assert.equal((await call(server, "PATCH", "/me", { token: user.token, body: { nickname: "字".repeat(21) } })).msg, "NICKNAME_TOO_LONG");
      assert.equal((await call(server, "PATCH", "/me", { token: user.token, body: { timezone: "Mars/Base" } })).msg, "INVALID_TIMEZONE");
      const saved = await expectOk(server, "PATCH", "/me", { token: user.token, body: { nickname: "字".repeat(20), timezone: "Asia/Shanghai" } });
      assert.equal(saved.nickname, "字".repeat(20));
    });
  });

  describe("changing the phone", () => {
    test("codes proving the current number go only to the account's own number, and only signed in", async () => {
      const user = await signIn(server);
      assert.equal((await sendCode(server, undefined, user.phone, "change_phone_verify_old")).status, 401);
      assert.equal((await sendCode(server, user.token, randomPhone(), "change_phone_verify_old")).status, 403);
      assert.equal((await sendCode(server, undefined, randomPhone(), "change_phone_bind_new")).status, 401);
    });

    test("a wrong code earns no key; the right one moves the account and the new number signs in", async () => {
      const user = await signIn(server);
      await sendCode(server, user.token, user.phone, "change_phone_verify_old");
      const wrong = await call(server, "POST", "/me/phone/verify-old", { token: user.token, body: { code: "000000" } });
      assert.equal(wrong.msg, "VERIFICATION_CODE_INVALID");
      const { change_phone_key: key } = await expectOk(server, "POST", "/me/phone/verify-old", { token: user.token, body: { code: TEST_CODE } });
      const phone = randomPhone();
      await sendCode(server, user.token, phone, "change_phone_bind_new");
      const wrongNew = await call(server, "PATCH", "/me/phone", { token: user.token, body: { phone, code: "135790", change_phone_key: key } });
      assert.equal(wrongNew.msg, "VERIFICATION_CODE_INVALID");
      server.clock.advance(61);
      await sendCode(server, user.token, phone, "change_phone_bind_new");
      const changed = await expectOk(server, "PATCH", "/me/phone", { token: user.token, body: { phone, code: TEST_CODE, change_phone_key: key } });
      assert.equal(changed.phone, phone);
      const again = await signIn(server, phone);
      assert.equal(again.id, user.id);
    });

    test("another account's key, an expired key and a used key are refused", async () => {
      const owner = await signIn(server);
      const other = await signIn(server);
      const { change_phone_key: ownersKey } = await changeKey(server, owner);
      const phone = randomPhone();
      await sendCode(server, other.token, phone, "change_phone_bind_new");
      const stolen = await call(server, "PATCH", "/me/phone", { token: other.token, body: { phone, code: TEST_CODE, change_phone_key: ownersKey } });
      assert.equal(stolen.msg, "CHANGE_PHONE_KEY_INVALID");

      const { change_phone_key: key } = await changeKey(server, other);
      server.clock.advance(601);
      await sendCode(server, other.token, phone, "change_phone_bind_new");
      const expired = await call(server, "PATCH", "/me/phone", { token: other.token, body: { phone, code: TEST_CODE, change_phone_key: key } });
      assert.equal(expired.msg, "CHANGE_PHONE_KEY_EXPIRED");

      server.clock.advance(61);
      const { change_phone_key: fresh } = await changeKey(server, other);
      await expectOk(server, "PATCH", "/me/phone", { token: other.token, body: { phone, code: TEST_CODE, change_phone_key: fresh } });
      server.clock.advance(61);
      const nextPhone = randomPhone();
      await sendCode(server, other.token, nextPhone, "change_phone_bind_new");
      const reused = await call(server, "PATCH", "/me/phone", { token: other.token, body: { phone: nextPhone, code: TEST_CODE, change_phone_key: fresh } });
      assert.equal(reused.msg, "CHANGE_PHONE_KEY_INVALID");
    });

    test("a number that belongs to another account is refused and nothing changes", async () => {
      const user = await signIn(server);
      const taken = await signIn(server);
      const { change_phone_key: key } = await changeKey(server, user);
      await sendCode(server, user.token, taken.phone, "change_phone_bind_new");
      const answer = await call(server, "PATCH", "/me/phone", { token: user.token, body: { phone: taken.phone, code: TEST_CODE, change_phone_key: key } });
      assert.equal(answer.status, 409);
      assert.equal(answer.msg, "PHONE_ALREADY_EXISTS");
      assert.equal((await expectOk(server, "GET", "/me", { token: user.token })).phone, user.phone);
    });
  });

  describe("WeChat binding", () => {
    async function bindingSession(token: string) {
      return expectOk(server, "POST", "/me/wechat-binding-sessions", { token });
    }
    const poll = (token: string, state: string) => call(server, "GET", `/me/wechat-binding-sessions/${encodeURIComponent(state)}`, { token });

    test("approving on the development page binds; the session is visible only to its creator", async () => {
      const user = await signIn(server);
      const stranger = await signIn(server);
      const session = await bindingSession(user.token);
      assert.equal((await poll(user.token, session.state)).data.status, "pending");
      assert.equal((await poll(stranger.token, session.state)).msg, "WECHAT_BINDING_SESSION_INVALID");
      const openId = `dev-${crypto.randomUUID()}`;
      assert.equal((await decideOnAuthPage(session.auth_url, "approve", openId)).status, 200);
      assert.equal((await poll(user.token, session.state)).data.status, "success");
      assert.equal((await expectOk(server, "GET", "/me/wechat-binding", { token: user.token })).bound, true);
      // The bound WeChat now signs in to the same account.
      assert.equal((await wechatSignIn(server, openId)).user.id, user.id);
      await expectOk(server, "DELETE", "/me/wechat-binding", { token: user.token });
      assert.equal((await expectOk(server, "GET", "/me/wechat-binding", { token: user.token })).bound, false);
    });

    test("a WeChat of another account and a second WeChat for the same account fail with their codes", async () => {
      const owner = await signIn(server);
      const openId = `dev-${crypto.randomUUID()}`;
      await decideOnAuthPage((await bindingSession(owner.token)).auth_url, "approve", openId);

      const other = await signIn(server);
      const taken = await bindingSession(other.token);
      await decideOnAuthPage(taken.auth_url, "approve", openId);
      const takenPoll = (await poll(other.token, taken.state)).data;
      assert.equal(takenPoll.status, "failed");
      assert.equal(takenPoll.error_code, "WECHAT_BOUND_TO_ANOTHER_USER");

      const second = await bindingSession(owner.token);
      await decideOnAuthPage(second.auth_url, "approve", `dev-${crypto.randomUUID()}`);
      const secondPoll = (await poll(owner.token, second.state)).data;
      assert.equal(secondPoll.error_code, "WECHAT_ALREADY_BOUND");
    });

    test("an unanswered session expires", async () => {
      const user = await signIn(server);
      const session = await bindingSession(user.token);
      server.clock.advance(301);
      assert.equal((await poll(user.token, session.state)).data.status, "expired");
      assert.equal((await decideOnAuthPage(session.auth_url, "approve", "late")).status, 410);
    });
  });

  describe("sync channel bindings", () => {
    async function sendOnChannel(kind: string, external: string, message: string) {
      const response = await fetch(`http://127.0.0.1:${server.port}/api/v1/integrations/dev-channel/${kind}`, {
        method: "POST",
        headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: new URLSearchParams({ external_user_id: external, message }).toString(),
      });
      return { status: response.status, html: await response.text() };
    }

    test("a key sent on the channel binds it once; keys are 8 unambiguous characters", async () => {
      const user = await signIn(server);
      const code = await expectOk(server, "POST", "/me/integration-binding-codes/feishu", { token: user.token });
      assert.match(code.binding_key, /^[2-9A-HJKMNP-Z]{8}$/);
      assert.equal(code.ttl_seconds, 300);
      assert.equal((await sendOnChannel("feishu", "ou_1", code.binding_key.toLowerCase())).status, 200);
      const items = (await expectOk(server, "GET", "/me/integration-bindings", { token: user.token })).items;
      assert.deepEqual(items, [
        { provider: "wechat_sync", bound: false, external_user_id: "" },
        { provider: "feishu", bound: true, external_user_id: "ou_1" },
      ]);
      assert.equal((await sendOnChannel("feishu", "ou_2", code.binding_key)).status, 400);
    });

    test("stale keys: a replaced key, an expired key, and a key sent on the other channel bind nothing", async () => {
      const user = await signIn(server);
      const first = await expectOk(server, "POST", "/me/integration-binding-codes/wechat_sync", { token: user.token });
      const second = await expectOk(server, "POST", "/me/integration-binding-codes/wechat_sync", { token: user.token });
      assert.equal((await sendOnChannel("wechat_sync", `o-${crypto.randomUUID()}`, first.binding_key)).status, 400);
      assert.equal((await sendOnChannel("feishu", `o-${crypto.randomUUID()}`, second.binding_key)).status, 400);
      server.clock.advance(300);
      assert.equal((await sendOnChannel("wechat_sync", `o-${crypto.randomUUID()}`, second.binding_key)).status, 400);
      const items = (await expectOk(server, "GET", "/me/integration-bindings", { token: user.token })).items;
      assert.ok(items.every((item: { bound: boolean }) => !item.bound));
    });

    test("unknown channels and removing a binding that is not there", async () => {
      const user = await signIn(server);
      assert.equal((await call(server, "POST", "/me/integration-binding-codes/telegram", { token: user.token })).msg, "INVALID_PROVIDER");
      const missing = await call(server, "DELETE", "/me/integration-bindings/feishu", { token: user.token });
      assert.equal(missing.status, 404);
      assert.equal(missing.msg, "INTEGRATION_BINDING_NOT_FOUND");
    });
  });

  describe("memories and feedback", () => {
    test("memories are the owner's only, paged and counted", async () => {
      const owner = await signIn(server);
      const other = await signIn(server);
      for (const content of ["喜欢早上开会", "周报在周五", "回复简短"]) {
        await expectOk(server, "POST", "/memories", { token: owner.token, body: { content } });
      }
      assert.equal((await expectOk(server, "GET", "/memories/count", { token: owner.token })).count, 3);
      assert.equal((await expectOk(server, "GET", "/memories/count", { token: other.token })).count, 0);
      const page = await expectOk(server, "GET", "/memories?page=1&page_size=2", { token: owner.token });
      assert.equal(page.items.length, 2);
      assert.equal(page.has_next, true);
      assert.equal((await expectOk(server, "GET", "/memories", { token: other.token })).items.length, 0);
    });

    test("feedback needs content or an image, is size-capped, and a resend is stored once", async () => {
      const user = await signIn(server);
      const body = { id: "feedback_1", type: "bug", content: "", image_count: 1 };
      const first = await expectOk(server, "POST", "/feedback", { token: user.token, body });
      const again = await expectOk(server, "POST", "/feedback", { token: user.token, body });
      assert.equal(again.id, first.id);
      for (const bad of [
        { id: "f2", type: "bug", content: "  " },
        { id: "f3", type: "bug", content: "x".repeat(501) },
        { id: "f4", type: "praise", content: "好" },
        { id: "f5", type: "bug", content: "好", image_count: 7 },
      ]) {
        assert.equal((await call(server, "POST", "/feedback", { token: user.token, body: bad })).msg.split(":")[0], "INVALID_FEEDBACK", JSON.stringify(bad));
      }
      assert.equal((await call(server, "POST", "/feedback", { body })).status, 401);
    });
  });

  describe("settings", () => {
    test("every field is checked", async () => {
      const user = await signIn(server);
      for (const bad of [
        { launch_at_startup: "yes" },
        { reminder_sound: "bells" },
        { work_time_start: "25:00" },
        { default_reminder_minutes: -5 },
        { unknown_field: true },
        { work_time_start: "18:00", work_time_end: "09:00" },
      ]) {
        assert.equal((await call(server, "PATCH", "/me/settings", { token: user.token, body: bad })).msg.split(":")[0], "INVALID_SETTINGS", JSON.stringify(bad));
      }
      const saved = await expectOk(server, "PATCH", "/me/settings", { token: user.token, body: { global_shortcut: null, floating_card_enabled: false } });
      assert.equal(saved.global_shortcut, null);
      assert.equal(saved.floating_card_enabled, false);
    });
  });
});
