import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { call, expectOk, signIn, startServer, type TestServer, type TestUser } from "./helpers/server.js";

async function befriend(server: TestServer, from: TestUser, to: TestUser, body: Record<string, unknown> = {}) {
  const request = await expectOk(server, "POST", "/friend-requests", { token: from.token, body: { phone: to.phone, ...body } });
  await expectOk(server, "POST", `/friend-requests/${request.id}/accept`, { token: to.token });
  return request;
}

describe("friends and friend requests", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer();
  });
  after(() => server.close());

  test("a user search tells every friendship status and answers an unknown number with null", async () => {
    const [me, friend, asked, asking, stranger] = await Promise.all([1, 2, 3, 4, 5].map(() => signIn(server)));
    await befriend(server, me, friend);
    await expectOk(server, "POST", "/friend-requests", { token: me.token, body: { phone: asked.phone } });
    await expectOk(server, "POST", "/friend-requests", { token: asking.token, body: { to_user_id: me.id } });
    const cases: Array<[TestUser, string]> = [
      [me, "selfuser"],
      [friend, "friends"],
      [asked, "pendingsent"],
      [asking, "pendingreceived"],
      [stranger, "none"],
    ];
    for (const [user, status] of cases) {
      const found = await expectOk(server, "GET", `/users/search?phone=${user.phone}`, { token: me.token });
      assert.equal(found.id, user.id);
      assert.equal(found.friendship_status, status, status);
    }
    assert.equal(await expectOk(server, "GET", "/users/search?phone=19999999999", { token: me.token }), null);
    const bad = await call(server, "GET", "/users/search?phone=12ab", { token: me.token });
    assert.equal(bad.status, 400);
    assert.match(bad.msg, /^INVALID_PHONE/);
    assert.equal((await call(server, "GET", `/users/search?phone=${me.phone}`)).status, 401);
  });

  test("searches are limited per user and hour", async () => {
    const me = await signIn(server);
    for (let index = 0; index < 30; index += 1) {
      await expectOk(server, "GET", "/users/search?phone=19999999999", { token: me.token });
    }
    const refused = await call(server, "GET", "/users/search?phone=19999999999", { token: me.token });
    assert.equal(refused.status, 429);
    assert.match(refused.msg, /^RISK_LIMITED/);
    server.clock.advance(3601);
    await expectOk(server, "GET", "/users/search?phone=19999999999", { token: me.token });
  });

  test("searches sent all at once still stop at the hourly allowance", async () => {
    const me = await signIn(server);
    const answers = await Promise.all(
      Array.from({ length: 40 }, () => call(server, "GET", "/users/search?phone=19999999999", { token: me.token })),
    );
    assert.equal(answers.filter((answer) => answer.status === 200).length, 30);
    assert.ok(answers.filter((answer) => answer.status !== 200).every((answer) => answer.status === 429));
  });

  test("an accepted request makes friends on both sides, the requester's remark and group on its side", async () => {
    const [me, other] = await Promise.all([signIn(server), signIn(server)]);
    const group = await expectOk(server, "POST", "/friend-groups", { token: me.token, body: { name: "同事" } });
    await befriend(server, me, other, { remark: "老王", group_id: group.id, message: "你好" });
    const mine = await expectOk(server, "GET", "/friends?page=1&page_size=100", { token: me.token });
    assert.equal(mine.items.length, 1);
    assert.deepEqual(
      { user_id: mine.items[0].user_id, remark: mine.items[0].remark, group_name: mine.items[0].group_name },
      { user_id: other.id, remark: "老王", group_name: "同事" },
    );
    const theirs = await expectOk(server, "GET", "/friends", { token: other.token });
    assert.equal(theirs.items[0].user_id, me.id);
    assert.equal(theirs.items[0].group_name, "我的好友");
    assert.equal(theirs.has_next, false);
  });

  test("requests are refused to oneself, to a friend and twice while pending", async () => {
    const [me, friend, other] = await Promise.all([signIn(server), signIn(server), signIn(server)]);
    await befriend(server, me, friend);
    await expectOk(server, "POST", "/friend-requests", { token: me.token, body: { phone: other.phone } });
    const cases: Array<[string, TestUser, RegExp]> = [
      ["oneself", me, /^CANNOT_ADD_SELF/],
      ["a friend", friend, /^ALREADY_FRIENDS/],
      ["twice", other, /^FRIEND_REQUEST_PENDING/],
    ];
    for (const [name, target, code] of cases) {
      const answer = await call(server, "POST", "/friend-requests", { token: me.token, body: { phone: target.phone } });
      assert.match(answer.msg, code, name);
    }
    const reverse = await call(server, "POST", "/friend-requests", { token: other.token, body: { phone: me.phone } });
    assert.match(reverse.msg, /^FRIEND_REQUEST_RECEIVED/);
  });

  test("only the recipient answers a request, only the requester cancels it, and only while pending", async () => {
    const [requester, recipient, stranger] = await Promise.all([signIn(server), signIn(server), signIn(server)]);
    const request = await expectOk(server, "POST", "/friend-requests", { token: requester.token, body: { phone: recipient.phone } });
    const wrong: Array<[TestUser, string, number]> = [
      [requester, "accept", 403],
      [requester, "reject", 403],
      [recipient, "cancel", 403],
      [stranger, "accept", 404],
      [stranger, "cancel", 404],
    ];
    for (const [user, action, status] of wrong) {
      const answer = await call(server, "POST", `/friend-requests/${request.id}/${action}`, { token: user.token });
      assert.equal(answer.status, status, `${action} by the wrong party`);
    }
    const rejected = await expectOk(server, "POST", `/friend-requests/${request.id}/reject`, { token: recipient.token });
    assert.equal(rejected.status, "rejected");
    const late = await call(server, "POST", `/friend-requests/${request.id}/accept`, { token: recipient.token });
    assert.match(late.msg, /^FRIEND_REQUEST_NOT_PENDING/);
    const incoming = await expectOk(server, "GET", "/friend-requests?direction=incoming&page=1&page_size=100", { token: recipient.token });
    assert.deepEqual(incoming.items.map((item: any) => [item.id, item.status, item.requester.id]), [[request.id, "rejected", requester.id]]);
    const outgoing = await expectOk(server, "GET", "/friend-requests?direction=outgoing", { token: requester.token });
    assert.equal(outgoing.items[0].recipient.phone, recipient.phone);
    assert.deepEqual((await expectOk(server, "GET", "/friends", { token: recipient.token })).items, []);
  });

  test("groups: one undeletable default, unique names, own groups only, deleting moves friends to the default", async () => {
    const [me, friend, other] = await Promise.all([signIn(server), signIn(server), signIn(server)]);
    const groups = await expectOk(server, "GET", "/friend-groups", { token: me.token });
    assert.deepEqual(groups.items.map((group: any) => [group.name, group.is_default]), [["我的好友", true]]);
    const work = await expectOk(server, "POST", "/friend-groups", { token: me.token, body: { name: " 工作 " } });
    assert.equal(work.name, "工作");
    assert.match((await call(server, "POST", "/friend-groups", { token: me.token, body: { name: "工作" } })).msg, /^FRIEND_GROUP_NAME_EXISTS/);
    for (const blank of ["   ", "\u200b\u200b", "\u3164"]) {
      assert.match((await call(server, "POST", "/friend-groups", { token: me.token, body: { name: blank } })).msg, /^INVALID_REQUEST/, JSON.stringify(blank));
    }
    assert.equal((await call(server, "POST", "/friend-groups", { token: me.token, body: { name: "x".repeat(17) } })).status, 400);
    const theirs = await expectOk(server, "POST", "/friend-groups", { token: other.token, body: { name: "别人的" } });
    await befriend(server, friend, me);
    assert.equal((await call(server, "PATCH", `/friends/${friend.id}`, { token: me.token, body: { group_id: theirs.id } })).status, 404);
    assert.equal((await call(server, "DELETE", `/friend-groups/${theirs.id}`, { token: me.token })).status, 404);
    await expectOk(server, "PATCH", `/friends/${friend.id}`, { token: me.token, body: { group_id: work.id, remark: "搭档" } });
    const defaultId = groups.items[0].id;
    assert.match((await call(server, "DELETE", `/friend-groups/${defaultId}`, { token: me.token })).msg, /^DEFAULT_FRIEND_GROUP_UNDELETABLE/);
    await expectOk(server, "DELETE", `/friend-groups/${work.id}`, { token: me.token });
    const friends = await expectOk(server, "GET", "/friends", { token: me.token });
    assert.deepEqual([friends.items[0].group_id, friends.items[0].remark], [defaultId, "搭档"]);
  });

  test("remarks are limited and deleting a friend removes both sides", async () => {
    const [me, friend] = await Promise.all([signIn(server), signIn(server)]);
    await befriend(server, me, friend);
    const long = await call(server, "PATCH", `/friends/${friend.id}`, { token: me.token, body: { remark: "长".repeat(49) } });
    assert.equal(long.status, 400);
    await expectOk(server, "PATCH", `/friends/${friend.id}`, { token: me.token, body: { remark: null } });
    await expectOk(server, "DELETE", `/friends/${friend.id}`, { token: me.token });
    for (const user of [me, friend]) {
      assert.deepEqual((await expectOk(server, "GET", "/friends", { token: user.token })).items, []);
    }
    assert.equal((await call(server, "DELETE", `/friends/${friend.id}`, { token: me.token })).status, 404);
  });

  test("friends carry how many shared to-dos they have and how many are done", async () => {
    const [me, friend] = await Promise.all([signIn(server), signIn(server)]);
    await befriend(server, me, friend);
    const shared = async (owner: TestUser, participant: TestUser, name: string) =>
      expectOk(server, "POST", "/todos", { token: owner.token, body: { name, participant_user_ids: [participant.id] } });
    const first = await shared(me, friend, "一");
    await shared(friend, me, "二");
    await expectOk(server, "POST", `/todos/${first.id}/complete`, { token: me.token });
    const [row] = (await expectOk(server, "GET", "/friends", { token: me.token })).items;
    assert.deepEqual([row.collaboration_todo_count, row.completed_collaboration_todo_count], [2, 1]);
  });

  test("malformed bodies get codes, not failures", async () => {
    const me = await signIn(server);
    const cases: Array<[string, string, unknown]> = [
      ["POST", "/friend-requests", { phone: 12 }],
      ["POST", "/friend-requests", { message: "x".repeat(101), phone: "13800000000" }],
      ["POST", "/friend-requests", {}],
      ["PATCH", "/friends/x", {}],
      ["POST", "/friend-groups", { name: 5 }],
      ["POST", "/action-links", { kind: "other" }],
      ["POST", "/action-links", { kind: "todo_join" }],
    ];
    for (const [method, route, body] of cases) {
      const answer = await call(server, method, route, { token: me.token, body });
      assert.ok(answer.status >= 400 && answer.status < 500, `${method} ${route} ${JSON.stringify(body)}: ${answer.status}`);
      assert.match(answer.msg, /^[A-Z_]+/);
    }
  });
});
