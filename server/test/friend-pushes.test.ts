import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { readPushMessage } from "../src/notifications/push-bus.js";
import { call, expectOk, signIn, startServer, type TestServer, type TestUser } from "./helpers/server.js";
import { openSocket, type TestSocket } from "./helpers/socket.js";

describe("friend requests pushed to the other party", () => {
  let server: TestServer;
  before(async () => {
    server = await startServer();
  });
  after(() => server.close());

  const friendEvents = (socket: TestSocket) => socket.messages.filter((message) => String(message.type).startsWith("friend."));

  // Each answer reaches the party who did not give it, carrying the request in its new state.
  const answers: Array<{ action: "accept" | "reject" | "cancel"; actor: "requester" | "recipient"; type: string; status: string }> = [
    { action: "accept", actor: "recipient", type: "friend.request.accepted", status: "accepted" },
    { action: "reject", actor: "recipient", type: "friend.request.rejected", status: "rejected" },
    { action: "cancel", actor: "requester", type: "friend.request.canceled", status: "canceled" },
  ];
  for (const { action, actor, type, status } of answers) {
    test(`a sent request reaches the recipient's socket, and ${action} reaches the other party's`, async () => {
      const [requester, recipient, stranger] = await Promise.all([signIn(server), signIn(server), signIn(server)]);
      const sockets = new Map<TestUser, TestSocket>();
      for (const user of [requester, recipient, stranger]) sockets.set(user, await openSocket(server, user.token));
      try {
        const sent = await expectOk(server, "POST", "/friend-requests", {
          token: requester.token,
          body: { phone: recipient.phone, message: "<b>一起</b>", remark: "搭档" },
        });
        const received = await sockets.get(recipient)!.waitFor((message) => message.type === "friend.request.received");
        assert.equal(typeof received.event_id, "string");
        assert.equal(typeof received.created_at, "number");
        assert.deepEqual(
          [received.data.request.id, received.data.request.status, received.data.request.message, received.data.request.requester.id],
          [sent.id, "pending", "<b>一起</b>", requester.id],
        );

        const acting = actor === "requester" ? requester : recipient;
        const told = actor === "requester" ? recipient : requester;
        await expectOk(server, "POST", `/friend-requests/${sent.id}/${action}`, { token: acting.token });
        const answer = await sockets.get(told)!.waitFor((message) => message.type === type);
        assert.deepEqual([answer.data.request.id, answer.data.request.status], [sent.id, status]);

        // The one who acted and anyone else hear nothing about it.
        await new Promise((resolve) => setTimeout(resolve, 100));
        assert.deepEqual(friendEvents(sockets.get(acting)!).map((message) => message.type), actor === "recipient" ? ["friend.request.received"] : []);
        assert.deepEqual(friendEvents(sockets.get(stranger)!), []);
      } finally {
        for (const socket of sockets.values()) socket.close();
      }
    });
  }

  test("a refused request pushes nothing", async () => {
    const me = await signIn(server);
    const socket = await openSocket(server, me.token);
    try {
      await expectOk(server, "POST", "/friend-requests", { token: (await signIn(server)).token, body: { phone: me.phone } });
      await socket.waitFor((message) => message.type === "friend.request.received");
      const before = socket.messages.length;
      const toSelf = await call(server, "POST", "/friend-requests", { token: me.token, body: { phone: me.phone } });
      assert.equal(toSelf.status, 400);
      await new Promise((resolve) => setTimeout(resolve, 100));
      assert.equal(socket.messages.length, before);
    } finally {
      socket.close();
    }
  });

  test("the processes' wire form keeps a friend request push and drops an unknown event", () => {
    const message = { type: "friend-request", user_id: "u1", request_id: "r1", event: "received", event_id: "e1" };
    assert.deepEqual(readPushMessage(JSON.stringify(message)), message);
    assert.equal(readPushMessage(JSON.stringify({ ...message, event: "deleted" })), null);
    assert.equal(readPushMessage(JSON.stringify({ ...message, request_id: "" })), null);
  });
});
