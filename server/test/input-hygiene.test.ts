import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import WebSocket from "ws";
import { maskedUrl } from "../src/logging/logger.js";
import { SESSION_LIFETIME_SECONDS } from "../src/accounts/sessions.js";
import { call, expectOk, signIn, startServer } from "./helpers/server.js";
import { useService } from "./helpers/service.js";
import { openSocket } from "./helpers/socket.js";

describe("names that show nothing and text that cannot be stored", () => {
  const { server, users: [user] } = useService();
  let todo: any;
  let group: any;
  let memo: any;
  before(async () => {
    todo = await expectOk(server, "POST", "/todos", { token: user.token, body: { name: "原名", subtasks: [{ name: "步骤" }] } });
    group = await expectOk(server, "POST", "/todo-groups", { token: user.token, body: { name: "原组" } });
    memo = await expectOk(server, "POST", "/memos", { token: user.token, body: { title: "原题" } });
  });

  const invisible = ["\u200B\u200B", "\uFEFF \u2060", "\u3000\u200D\u200C", "\u0000", "\u00AD\u3164"];
  const routes: Array<[string, string, string]> = [
    ["POST", "/todos", "name"],
    ["PATCH", "/todos/{todo}", "name"],
    ["POST", "/todos/{todo}/subtasks", "name"],
    ["PATCH", "/todos/{todo}/subtasks/{subtask}", "name"],
    ["POST", "/todo-groups", "name"],
    ["PUT", "/todo-groups/{group}", "name"],
    ["POST", "/memos", "title"],
    ["PATCH", "/memos/{memo}", "title"],
  ];
  for (const [method, pattern, field] of routes) {
    test(`${method} ${pattern} refuses a ${field} of invisible characters`, async () => {
      const route = pattern
        .replace("{todo}", todo.id)
        .replace("{subtask}", todo.subtasks[0].id)
        .replace("{group}", group.id)
        .replace("{memo}", memo.id);
      for (const text of invisible) {
        const answer = await call(server, method, route, { token: user.token, body: { [field]: text } });
        assert.equal(answer.status, 400, JSON.stringify(text));
        assert.match(answer.msg, /^INVALID_REQUEST/);
      }
    });
  }

  test("nothing was renamed or created by the refused names", async () => {
    const todos = await expectOk(server, "GET", "/todos", { token: user.token });
    assert.deepEqual(todos.items.map((item: any) => [item.name, item.subtasks.map((subtask: any) => subtask.name)]), [["原名", ["步骤"]]]);
    const groups = await expectOk(server, "GET", "/todo-groups", { token: user.token });
    assert.ok(groups.items.some((item: any) => item.name === "原组"));
    const memos = await expectOk(server, "GET", "/memos", { token: user.token });
    assert.deepEqual(memos.items.map((item: any) => item.title), ["原题"]);
  });

  test("subtasks of invisible characters in a to-do's list are dropped like blank ones", async () => {
    const created = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "带步骤", subtasks: [{ name: "\u200B" }, { name: "真的" }, { name: " \uFEFF " }] },
    });
    assert.deepEqual(created.subtasks.map((subtask: any) => subtask.name), ["真的"]);
  });

  test("a name with visible characters keeps its inner zero-width joiner", async () => {
    const created = await expectOk(server, "POST", "/todos", { token: user.token, body: { name: " 👩\u200D💻 写代码 " } });
    assert.equal(created.name, "👩\u200D💻 写代码");
  });

  const unstorable: Array<[string, string, Record<string, unknown>]> = [
    ["a lone high surrogate in a name", "/todos", { name: "任务\uD800" }],
    ["a lone low surrogate in a memo", "/memos", { title: "备忘", content: "\uDC00尾" }],
    ["NUL inside a description", "/todos", { name: "任务", description: "前\u0000后" }],
    ["a lone surrogate in an analytics key", "/events", { event_name: "page_view", ["k\uD83D"]: 1 }],
  ];
  for (const [name, route, body] of unstorable) {
    test(`${name} is refused, not changed silently`, async () => {
      const answer = await call(server, "POST", route, { token: user.token, body });
      assert.equal(answer.status, 400);
      assert.match(answer.msg, /^INVALID_REQUEST: body holds a NUL character or a lone surrogate/);
    });
  }
});

describe("tokens in logged addresses", () => {
  const cases: Array<[string, string]> = [
    ["/api/v1/ws?token=abc", "/api/v1/ws?token=***"],
    ["/api/v1/ws?%74oken=abc", "/api/v1/ws?%74oken=***"],
    ["/api/v1/ws?TOKEN=abc&x=1", "/api/v1/ws?TOKEN=***&x=1"],
    ["/api/v1/ws?x=1&%74%6F%6B%65%6E=abc", "/api/v1/ws?x=1&%74%6F%6B%65%6E=***"],
    ["/api/v1/wechat/oauth-callback?code=c1&%73tate=s1", "/api/v1/wechat/oauth-callback?code=***&%73tate=***"],
    ["/api/v1/wechat/login-sessions/secret-state", "/api/v1/wechat/login-sessions/***"],
    ["/api/v1/wechat/login%2Dsessions/secret-state", "/api/v1/wechat/login-sessions/***"],
    ["/api/v1/todos?page=2&tokens=1", "/api/v1/todos?page=2&tokens=1"],
    ["/api/v1/ws?%E0%A4%A=1&token=abc", "/api/v1/ws?%E0%A4%A=1&token=***"],
  ];
  for (const [url, expected] of cases) {
    test(`${url} is logged as ${expected}`, () => assert.equal(maskedUrl(url), expected));
  }

  test("a token under an encoded key leaves no trace in the log", async () => {
    const server = await startServer({ config: { log: { format: "json", level: "debug" } } });
    try {
      const user = await signIn(server);
      const socket = new WebSocket(`ws://127.0.0.1:${server.port}/api/v1/ws?%74oken=${encodeURIComponent(user.token)}`);
      const first = await new Promise<any>((resolve, reject) => {
        socket.once("message", (data) => resolve(JSON.parse(String(data))));
        socket.once("error", reject);
      });
      assert.equal(first.type, "session.ready", "the router reads the encoded key as the token");
      socket.close();
      // A plain request to the socket's address is answered and logged with its address.
      await fetch(`${server.baseUrl}/ws?%74oken=${encodeURIComponent(user.token)}`);
      await expectOk(server, "GET", "/me", { token: user.token });
      assert.ok(server.logLines.some((line) => line.includes("/api/v1/ws?%74oken=***")), "the request was logged");
      assert.ok(!server.logLines.some((line) => line.includes(user.token)));
    } finally {
      await server.close();
    }
  });
});

describe("sockets end with their session", () => {
  const { server, users: [user] } = useService({ socketSweepMs: 20 });

  test("a socket closes with 4001 once its session expires, and the expired token is refused", async () => {
    const socket = await openSocket(server, user.token);
    const closed = new Promise<number>((resolve) => socket.onClose(resolve));
    server.clock.advance(SESSION_LIFETIME_SECONDS - 60);
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(socket.messages.length, 1, "still open a minute before expiry");
    server.clock.advance(60);
    assert.equal(await closed, 4001);
    assert.equal((await call(server, "GET", "/me", { token: user.token })).status, 401);
  });
});

describe("a nickname of invisible characters", () => {
  const { server, users: [user] } = useService();

  test("counts as no nickname, so the display name falls back to the phone", async () => {
    const me = await expectOk(server, "PATCH", "/me", { token: user.token, body: { nickname: "\u200B\uFEFF\u3000" } });
    assert.equal(me.nickname, "");
  });
});
