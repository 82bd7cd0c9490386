import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { call, expectOk } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

// Bodies no route accepts as its fields: the service must answer a code, never fail inside.
const RAW_BODIES = ["{", '{"a":', "null", "[]", '"text"', "42", "true"];

describe("malformed bodies on every route that takes one", () => {
  const { server, users: [user] } = useService();
  let routes: Array<[string, string]>;
  before(async () => {
    const todo = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "t", start_at: 1_800_000_000, subtasks: [{ name: "s" }], repeat_rule: { repeat_type: "daily" } },
    });
    const group = await expectOk(server, "POST", "/todo-groups", { token: user.token, body: { name: "g" } });
    const memo = await expectOk(server, "POST", "/memos", { token: user.token, body: { title: "m" } });
    const subtask = `/todos/${todo.id}/subtasks/${todo.subtasks[0].id}`;
    routes = [
      ["POST", "/verification-codes"],
      ["POST", "/login"],
      ["PATCH", "/me"],
      ["PUT", "/timezone"],
      ["PATCH", "/me/settings"],
      ["PATCH", "/me/task-board-settings"],
      ["POST", "/todos"],
      ["PATCH", `/todos/${todo.id}`],
      ["PUT", `/todos/${todo.id}`],
      ["POST", `/todos/${todo.id}/move`],
      ["POST", "/todos/batch-delete"],
      ["PUT", `/todos/${todo.id}/participants`],
      ["POST", `/todos/${todo.id}/subtasks`],
      ["PATCH", subtask],
      ["POST", `${subtask}/move`],
      ["POST", "/todo-groups"],
      ["PUT", `/todo-groups/${group.id}`],
      ["POST", "/memos"],
      ["PATCH", `/memos/${memo.id}`],
      ["POST", "/events"],
      ["POST", "/ai/intent-attempts"],
    ];
  });

  test("each answers 400 with an upper-case code and leaves the data as it was", async () => {
    const snapshot = async () => ({
      todos: await expectOk(server, "GET", "/todos?scope=all&page_size=200", { token: user.token }),
      me: await expectOk(server, "GET", "/me", { token: user.token }),
      settings: await expectOk(server, "GET", "/me/settings", { token: user.token }),
      memos: await expectOk(server, "GET", "/memos", { token: user.token }),
    });
    const before = await snapshot();
    for (const [method, route] of routes) {
      for (const rawBody of RAW_BODIES) {
        const answer = await call(server, method, route, { token: user.token, rawBody });
        const where = `${method} ${route} ${rawBody}`;
        assert.equal(answer.status, 400, `${where} answered ${answer.status} ${answer.msg}`);
        assert.match(answer.msg, /^[A-Z_]+(: .+)?$/, where);
        assert.notEqual(answer.code, 0, where);
        assert.equal(answer.data, null, where);
      }
    }
    assert.deepEqual(await snapshot(), before);
  });

  const contentTypes: Array<[string, number, string]> = [
    ["application/xml", 415, "UNSUPPORTED_MEDIA_TYPE"],
    ["text/plain", 400, "INVALID_REQUEST"],
  ];
  for (const [contentType, status, code] of contentTypes) {
    test(`a ${contentType} body is refused with ${code}`, async () => {
      const response = await fetch(`${server.baseUrl}/todos`, {
        method: "POST",
        headers: { "Content-Type": contentType, Authorization: `Bearer ${user.token}` },
        body: "<todo name='x'/>",
      });
      const envelope = (await response.json()) as { msg: string };
      assert.equal(response.status, status);
      assert.equal(envelope.msg.split(":")[0], code);
    });
  }
});
