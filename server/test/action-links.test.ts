import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { call, expectOk, signIn, startServer, type TestServer, type TestUser } from "./helpers/server.js";

const tokenOf = (url: string) => url.replace("quorvel://action-link/", "");

describe("invitation links", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer();
  });
  after(() => server.close());

  async function friendLink(user: TestUser): Promise<string> {
    const { url } = await expectOk(server, "POST", "/action-links", { token: user.token, body: { kind: "friend_request_accept" } });
    return tokenOf(url);
  }

  test("tokens are long random base64url strings and only their hash is stored", async () => {
    const me = await signIn(server);
    const tokens = [await friendLink(me), await friendLink(me)];
    for (const token of tokens) assert.match(token, /^abl_[A-Za-z0-9_-]{32,}$/);
    assert.notEqual(tokens[0], tokens[1]);
    const stored = await server.ctx.db.selectFrom("action_links").select("token_hash").execute();
    for (const token of tokens) assert.ok(!stored.some((row) => row.token_hash.includes(token.slice(4))));
  });

  test("a friend link resolves with only the invitation's fields and confirms once into a friendship", async () => {
    const [creator, guest, late] = await Promise.all([signIn(server), signIn(server), signIn(server)]);
    const token = await friendLink(creator);
    const groups = await expectOk(server, "GET", "/friend-groups", { token: guest.token });
    const resolved = await expectOk(server, "POST", `/action-links/${token}/resolve`, { token: guest.token });
    assert.deepEqual(Object.keys(resolved).sort(), ["can_confirm", "friend_groups", "friend_request", "kind", "owner", "todo"]);
    assert.equal(resolved.kind, "friend_request_accept");
    assert.equal(resolved.can_confirm, true);
    assert.deepEqual(Object.keys(resolved.friend_request.requester).sort(), ["nickname", "phone"]);
    assert.equal(resolved.friend_request.requester.phone, `${creator.phone.slice(0, 3)}****${creator.phone.slice(-4)}`);
    assert.deepEqual(resolved.friend_groups, groups.items.map((group: any) => ({ id: group.id, name: group.name })));

    await expectOk(server, "POST", `/action-links/${token}/confirm`, {
      token: guest.token,
      body: { recipient_group_id: groups.items[0].id, remark: " 陈老师 " },
    });
    const friends = await expectOk(server, "GET", "/friends", { token: guest.token });
    assert.deepEqual([friends.items[0].user_id, friends.items[0].remark], [creator.id, "陈老师"]);
    assert.equal((await expectOk(server, "GET", "/friends", { token: creator.token })).items[0].user_id, guest.id);

    const second = await call(server, "POST", `/action-links/${token}/confirm`, { token: late.token, body: {} });
    assert.equal(second.status, 404);
    assert.equal((await call(server, "POST", `/action-links/${token}/resolve`, { token: late.token })).status, 404);
  });

  test("unknown, expired and used links answer alike", async () => {
    const [creator, guest] = await Promise.all([signIn(server), signIn(server)]);
    const used = await friendLink(creator);
    await expectOk(server, "POST", `/action-links/${used}/confirm`, { token: guest.token, body: {} });
    const expiring = await friendLink(creator);
    server.clock.advance(72 * 3600);
    const answers = [];
    for (const token of [used, expiring, "abl_unknownunknownunknownunknown", "not-a-token"]) {
      answers.push(await call(server, "POST", `/action-links/${token}/resolve`, { token: guest.token }));
    }
    for (const answer of answers) assert.deepEqual([answer.status, answer.msg], [answers[0]!.status, answers[0]!.msg]);
    assert.equal(answers[0]!.status, 404);
  });

  test("the creator and a friend cannot confirm a friend link", async () => {
    const [creator, guest] = await Promise.all([signIn(server), signIn(server)]);
    const token = await friendLink(creator);
    assert.equal((await expectOk(server, "POST", `/action-links/${token}/resolve`, { token: creator.token })).can_confirm, false);
    const own = await call(server, "POST", `/action-links/${token}/confirm`, { token: creator.token, body: {} });
    assert.match(own.msg, /^ACTION_LINK_NOT_CONFIRMABLE/);
    await expectOk(server, "POST", `/action-links/${token}/confirm`, { token: guest.token, body: {} });
    const again = await friendLink(creator);
    assert.equal((await expectOk(server, "POST", `/action-links/${again}/resolve`, { token: guest.token })).can_confirm, false);
  });

  test("a task link joins the to-do as a participant, notified, and is only made by the owner of a live to-do", async () => {
    const [owner, guest, stranger] = await Promise.all([signIn(server), signIn(server), signIn(server)]);
    const todo = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "季度复盘", description: "整理数据" } });
    const refused = await call(server, "POST", "/action-links", { token: stranger.token, body: { kind: "todo_join", todo_id: todo.id } });
    assert.equal(refused.status, 404);
    const { url } = await expectOk(server, "POST", "/action-links", { token: owner.token, body: { kind: "todo_join", todo_id: todo.id } });
    const token = tokenOf(url);
    const resolved = await expectOk(server, "POST", `/action-links/${token}/resolve`, { token: guest.token });
    assert.deepEqual(
      [resolved.kind, resolved.can_confirm, resolved.todo, resolved.friend_request, resolved.friend_groups],
      ["todo_join", true, { name: "季度复盘", description: "整理数据" }, null, []],
    );
    await expectOk(server, "POST", `/action-links/${token}/confirm`, { token: guest.token, body: {} });
    const participating = await expectOk(server, "GET", "/todos/participating", { token: guest.token });
    assert.deepEqual(participating.items.map((item: any) => item.id), [todo.id]);
    const notices = await expectOk(server, "GET", "/notifications", { token: guest.token });
    assert.ok(notices.items.some((notice: any) => notice.kind === "todo_participant_added"));

    const { url: second } = await expectOk(server, "POST", "/action-links", { token: owner.token, body: { kind: "todo_join", todo_id: todo.id } });
    const taking = await expectOk(server, "POST", `/action-links/${tokenOf(second)}/resolve`, { token: guest.token });
    assert.equal(taking.can_confirm, false);
    const joined = await call(server, "POST", `/action-links/${tokenOf(second)}/confirm`, { token: guest.token, body: {} });
    assert.match(joined.msg, /^ACTION_LINK_NOT_CONFIRMABLE/);
    const viaParticipant = await call(server, "POST", "/action-links", { token: guest.token, body: { kind: "todo_join", todo_id: todo.id } });
    assert.equal(viaParticipant.status, 403);

    await expectOk(server, "DELETE", `/todos/${todo.id}`, { token: owner.token });
    assert.equal((await call(server, "POST", `/action-links/${tokenOf(second)}/resolve`, { token: stranger.token })).status, 404);
  });

  test("joining by link and its notices commit together: a join whose notices cannot be written leaves the link usable", async () => {
    const [owner, guest] = await Promise.all([signIn(server), signIn(server)]);
    const todo = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "发布清单" } });
    const { url } = await expectOk(server, "POST", "/action-links", { token: owner.token, body: { kind: "todo_join", todo_id: todo.id } });
    const token = tokenOf(url);
    const notifier = server.ctx.notifier;
    const store = notifier.store;
    notifier.store = async () => {
      throw new Error("disk full");
    };
    try {
      assert.equal((await call(server, "POST", `/action-links/${token}/confirm`, { token: guest.token, body: {} })).status, 500);
    } finally {
      notifier.store = store;
    }
    assert.deepEqual((await expectOk(server, "GET", "/todos/participating", { token: guest.token })).items, []);

    await expectOk(server, "POST", `/action-links/${token}/confirm`, { token: guest.token, body: {} });
    const [guestNotices, ownerNotices] = await Promise.all([
      expectOk(server, "GET", "/notifications", { token: guest.token }),
      expectOk(server, "GET", "/notifications", { token: owner.token }),
    ]);
    assert.deepEqual(guestNotices.items.map((notice: any) => [notice.kind, notice.payload.todo_id]), [["todo_participant_added", todo.id]]);
    assert.deepEqual(ownerNotices.items.map((notice: any) => [notice.kind, notice.payload.actor_id]), [["todo_updated", guest.id]]);
  });
});
