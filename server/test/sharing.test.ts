import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import WebSocket from "ws";
import { call, expectOk, signIn } from "./helpers/server.js";
import { useService } from "./helpers/service.js";
import { openSocket, socketUrl } from "./helpers/socket.js";

describe("one user cannot reach another's records", () => {
  const { server, users: [owner, stranger] } = useService({ users: 2 });
  let todo: any;
  let group: any;
  before(async () => {
    group = await expectOk(server, "POST", "/todo-groups", { token: owner.token, body: { name: "私人" } });
    todo = await expectOk(server, "POST", "/todos", {
      token: owner.token,
      body: {
        name: "私事",
        start_at: server.clock.now,
        due_at: server.clock.now + 3600,
        group_id: group.id,
        subtasks: [{ name: "一步" }],
        repeat_rule: { repeat_type: "daily" },
      },
    });
  });

  const attempts: Array<[string, string, (t: any) => string, unknown?]> = [
    ["read", "GET", (t) => `/todos/${t.id}`],
    ["patch", "PATCH", (t) => `/todos/${t.id}`, { name: "偷改" }],
    ["replace", "PUT", (t) => `/todos/${t.id}`, { name: "偷改" }],
    ["delete", "DELETE", (t) => `/todos/${t.id}`],
    ["complete", "POST", (t) => `/todos/${t.id}/complete`],
    ["uncomplete", "POST", (t) => `/todos/${t.id}/uncomplete`],
    ["move", "POST", (t) => `/todos/${t.id}/move`, { previous_todo_id: null, next_todo_id: null }],
    ["batch delete", "POST", () => "/todos/batch-delete", "ids"],
    ["add a subtask", "POST", (t) => `/todos/${t.id}/subtasks`, { name: "x" }],
    ["change a subtask", "PATCH", (t) => `/todos/${t.id}/subtasks/${t.subtasks[0].id}`, { completed: true }],
    ["delete a subtask", "DELETE", (t) => `/todos/${t.id}/subtasks/${t.subtasks[0].id}`],
    ["move a subtask", "POST", (t) => `/todos/${t.id}/subtasks/${t.subtasks[0].id}/move`, {}],
    ["set participants", "PUT", (t) => `/todos/${t.id}/participants`, "self"],
    ["nudge", "POST", (t) => `/todos/${t.id}/participants/${t.user_id}/reminders`],
    ["list occurrences", "GET", (t) => `/todos/${t.id}/repeat-occurrences`],
    ["complete an occurrence", "POST", (t) => `/todos/${t.id}/repeat-occurrences/${t.next_repeat_occurrence.occurrence_at}/complete`],
  ];
  for (const [name, method, route, body] of attempts) {
    test(`a stranger cannot ${name} the to-do`, async () => {
      const payload = body === "ids" ? { todo_ids: [todo.id] } : body === "self" ? { participant_user_ids: [stranger.id] } : body;
      const answer = await call(server, method, route(todo), { token: stranger.token, body: payload });
      assert.equal(answer.status, 404, answer.msg);
      assert.match(answer.msg, /^NOT_FOUND/);
      assert.deepEqual(await expectOk(server, "GET", `/todos/${todo.id}`, { token: owner.token }), todo);
    });
  }

  test("a stranger's lists do not show the to-do", async () => {
    for (const route of ["/todos?scope=all", "/todos?scope=deleted", "/todos/participating", "/todos/today"]) {
      const answer = await expectOk(server, "GET", route, { token: stranger.token });
      assert.deepEqual(answer.items, [], route);
    }
  });

  const groupAttempts: Array<[string, string, unknown]> = [
    ["rename", "PUT", { name: "偷" }],
    ["rename", "PATCH", { name: "偷" }],
    ["delete", "DELETE", undefined],
  ];
  for (const [name, method, body] of groupAttempts) {
    test(`a stranger cannot ${name} the group with ${method}`, async () => {
      const answer = await call(server, method, `/todo-groups/${group.id}`, { token: stranger.token, body });
      assert.equal(answer.status, 404);
      const groups = await expectOk(server, "GET", "/todo-groups", { token: owner.token });
      assert.ok(groups.items.some((item: any) => item.id === group.id && item.name === "私人"));
    });
  }

  test("a stranger cannot file a to-do in the group", async () => {
    const answer = await call(server, "POST", "/todos", { token: stranger.token, body: { name: "x", group_id: group.id } });
    assert.equal(answer.status, 404);
    assert.match(answer.msg, /^NOT_FOUND: group/);
  });
});

describe("participants, notifications and the web socket", () => {
  const { server, users: [owner, friend] } = useService({ users: 2 });
  before(async () => {
    await expectOk(server, "PATCH", "/me", { token: owner.token, body: { nickname: "阿强" } });
  });

  test("an added participant receives a notification record and an event envelope on an open socket", async () => {
    const socket = await openSocket(server, friend.token);
    try {
      const todo = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "共同任务", priority: "high" } });
      const shared = await expectOk(server, "PUT", `/todos/${todo.id}/participants`, {
        token: owner.token,
        body: { participant_user_ids: [friend.id, friend.id, owner.id] },
      });
      assert.deepEqual(shared.participants.map((p: any) => p.user_id), [friend.id]);

      const record = await socket.waitFor((m) => m.kind === "todo_participant_added");
      assert.equal(record.title, "你被加入了任务");
      assert.equal(record.content, "阿强将你加入任务「共同任务」");
      assert.equal(record.payload.todo_id, todo.id);
      assert.equal(record.payload.todo_title, "共同任务");
      assert.equal(record.payload.priority, "high");
      assert.equal(record.read_at, null);
      assert.equal(typeof record.created_at, "number");
      const envelope = await socket.waitFor((m) => m.type === "todo.participant.added");
      assert.equal(typeof envelope.event_id, "string");
      assert.equal(typeof envelope.created_at, "number");
      assert.equal(envelope.data.todo_id, todo.id);
      assert.equal(envelope.data.notification_id, record.id);

      const listed = await expectOk(server, "GET", "/notifications?page=1&page_size=100", { token: friend.token });
      assert.deepEqual(listed.items[0], record);
      const ownerList = await expectOk(server, "GET", "/notifications", { token: owner.token });
      assert.ok(!ownerList.items.some((item: any) => item.id === record.id));
    } finally {
      socket.close();
    }
  });

  test("the participant sees the to-do, may change it, and the owner hears of it", async () => {
    const ownerSocket = await openSocket(server, owner.token);
    try {
      const group = await expectOk(server, "POST", "/todo-groups", { token: owner.token, body: { name: "协作组" } });
      const todo = await expectOk(server, "POST", "/todos", {
        token: owner.token,
        body: { name: "协作", group_id: group.id, participant_user_ids: [friend.id] },
      });
      const participating = await expectOk(server, "GET", "/todos/participating?page=1&page_size=100", { token: friend.token });
      const seen = participating.items.find((item: any) => item.id === todo.id);
      assert.equal(seen.viewer_role, "participant");
      assert.equal(seen.owner.nickname, "阿强");
      assert.equal(seen.group_id, null, "the owner's groups stay private");
      assert.ok(!(await expectOk(server, "GET", "/todos", { token: friend.token })).items.some((item: any) => item.id === todo.id));

      const renamed = await expectOk(server, "PATCH", `/todos/${todo.id}`, { token: friend.token, body: { name: "协作改名" } });
      assert.equal(renamed.name, "协作改名");
      const update = await ownerSocket.waitFor((m) => m.kind === "todo_updated" && m.payload.todo_id === todo.id);
      assert.equal(update.payload.actor_id, friend.id);
      await ownerSocket.waitFor((m) => m.type === "todo.updated" && m.data.todo_id === todo.id);

      const done = await expectOk(server, "POST", `/todos/${todo.id}/complete`, { token: friend.token });
      assert.equal(done.completed, false, "the owner's completion is separate");
      assert.equal(done.participants[0].completed, true);
      assert.equal(done.participants[0].completed_at, server.clock.now);
    } finally {
      ownerSocket.close();
    }
  });

  const ownerOnly: Array<[string, string, (id: string) => string, unknown]> = [
    ["delete it", "DELETE", (id) => `/todos/${id}`, undefined],
    ["change its participants", "PUT", (id) => `/todos/${id}/participants`, { participant_user_ids: [] }],
    ["move it in the owner's order", "POST", (id) => `/todos/${id}/move`, { previous_todo_id: null, next_todo_id: null }],
    ["move it to another group", "PATCH", (id) => `/todos/${id}`, { group_id: null, name: "x" }],
  ];
  for (const [name, method, route, body] of ownerOnly) {
    test(`a participant may not ${name}`, async () => {
      const group = await expectOk(server, "POST", "/todo-groups", { token: owner.token, body: { name: `g-${name}` } });
      const todo = await expectOk(server, "POST", "/todos", {
        token: owner.token,
        body: { name: "只读", group_id: group.id, participant_user_ids: [friend.id] },
      });
      const answer = await call(server, method, route(todo.id), { token: friend.token, body });
      assert.equal(answer.status, 403);
      assert.match(answer.msg, /^FORBIDDEN/);
      const after = await expectOk(server, "GET", `/todos/${todo.id}`, { token: owner.token });
      assert.equal(after.name, "只读");
      assert.equal(after.group_id, group.id);
      assert.equal(after.participants.length, 1);
    });
  }

  test("a nudge reaches the participant; strangers cannot be nudged", async () => {
    const socket = await openSocket(server, friend.token);
    try {
      const todo = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "别忘了", participant_user_ids: [friend.id] } });
      await expectOk(server, "POST", `/todos/${todo.id}/participants/${friend.id}/reminders`, { token: owner.token });
      const nudge = await socket.waitFor((m) => m.kind === "todo_participant_nudge" && m.payload.todo_id === todo.id);
      assert.equal(nudge.content, "阿强提醒你不要忘记任务「别忘了」");
      await socket.waitFor((m) => m.type === "todo.participant.nudge" && m.data.todo_id === todo.id);

      const reminderRoute = `/todos/${todo.id}/participants/${friend.id}/reminders`;
      const tooSoon = await call(server, "POST", reminderRoute, { token: owner.token });
      assert.equal(tooSoon.status, 429);
      assert.equal(tooSoon.msg, "REMINDER_COOLDOWN");
      server.clock.advance(30 * 60);
      await expectOk(server, "POST", reminderRoute, { token: owner.token });
      const nudges = (await expectOk(server, "GET", "/notifications", { token: friend.token })).items.filter(
        (item: any) => item.kind === "todo_participant_nudge" && item.payload.todo_id === todo.id,
      );
      assert.equal(nudges.length, 2);

      const stranger = await signIn(server);
      const answer = await call(server, "POST", `/todos/${todo.id}/participants/${stranger.id}/reminders`, { token: owner.token });
      assert.equal(answer.status, 404);
    } finally {
      socket.close();
    }
  });

  test("a removed participant is told and loses access", async () => {
    const socket = await openSocket(server, friend.token);
    try {
      const todo = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "移出", participant_user_ids: [friend.id] } });
      await expectOk(server, "PUT", `/todos/${todo.id}/participants`, { token: owner.token, body: { participant_user_ids: [] } });
      await socket.waitFor((m) => m.kind === "todo_participant_removed" && m.payload.todo_id === todo.id);
      await socket.waitFor((m) => m.type === "todo.participant.removed" && m.data.todo_id === todo.id);
      assert.equal((await call(server, "GET", `/todos/${todo.id}`, { token: friend.token })).status, 404);
    } finally {
      socket.close();
    }
  });

  test("participants must be existing accounts", async () => {
    const todo = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "无人" } });
    const answer = await call(server, "PUT", `/todos/${todo.id}/participants`, {
      token: owner.token,
      body: { participant_user_ids: [friend.id, "00000000-0000-4000-8000-000000000001"] },
    });
    assert.equal(answer.status, 400);
    assert.equal(answer.msg, "PARTICIPANT_NOT_FOUND: 00000000-0000-4000-8000-000000000001");
    assert.deepEqual((await expectOk(server, "GET", `/todos/${todo.id}`, { token: owner.token })).participants, []);
  });

  test("a notification can be marked read only by its user, and keeps its first read time", async () => {
    const list = await expectOk(server, "GET", "/notifications", { token: friend.token });
    const first = list.items[0];
    assert.equal((await call(server, "POST", `/notifications/${first.id}/read`, { token: owner.token })).status, 404);
    const read = await expectOk(server, "POST", `/notifications/${first.id}/read`, { token: friend.token });
    assert.equal(read.read_at, server.clock.now);
    server.clock.advance(10);
    const again = await expectOk(server, "POST", `/notifications/${first.id}/read`, { token: friend.token });
    assert.equal(again.read_at, read.read_at);
  });

  test("sockets refuse missing and unknown tokens", async () => {
    for (const url of [socketUrl(server, "nope"), socketUrl(server, "").replace("?token=", "")]) {
      const status = await new Promise<number>((resolve) => {
        const socket = new WebSocket(url);
        socket.on("unexpected-response", (_request, response) => resolve(response.statusCode ?? 0));
        socket.on("open", () => {
          socket.close();
          resolve(101);
        });
        socket.on("error", () => undefined);
      });
      assert.equal(status, 401, url);
    }
  });

  test("logging out closes that session's sockets", async () => {
    const session = await signIn(server, friend.phone).catch(async () => {
      server.clock.advance(60);
      return signIn(server, friend.phone);
    });
    const ended = await openSocket(server, session.token);
    const kept = await openSocket(server, friend.token);
    const closed = new Promise<number>((resolve) => ended.onClose(resolve));
    await expectOk(server, "POST", "/logout", { token: session.token });
    assert.equal(await closed, 4001);
    const todo = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "之后", participant_user_ids: [friend.id] } });
    await kept.waitFor((m) => m.kind === "todo_participant_added" && m.payload.todo_id === todo.id);
    kept.close();
  });

  test("the socket token never reaches the log", async () => {
    const socket = await openSocket(server, friend.token);
    socket.close();
    await expectOk(server, "GET", "/me", { token: owner.token });
    for (const token of [friend.token, owner.token]) {
      assert.ok(!server.logLines.some((line) => line.includes(token)));
    }
  });
});
