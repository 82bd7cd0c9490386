import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { call, expectOk, signIn, type TestServer, type TestUser } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

async function createTodo(server: TestServer, user: TestUser, body: Record<string, unknown>) {
  return expectOk(server, "POST", "/todos", { token: user.token, body });
}

async function listNames(server: TestServer, user: TestUser, query = "scope=all&sort=manual&page_size=200") {
  const page = await expectOk(server, "GET", `/todos?${query}`, { token: user.token });
  return page.items.map((item: { name: string }) => item.name);
}

describe("to-do records", () => {
  const { server, users: [user] } = useService();

  test("a created to-do is read back with every field", async () => {
    const groups = await expectOk(server, "GET", "/todo-groups?page=1&page_size=200", { token: user.token });
    const group = groups.items[0];
    const created = await createTodo(server, user, {
      name: "  提交周报  ",
      description: "本周进展",
      raw_input: "明天下午3点提交周报",
      source: "ai",
      priority: "high",
      manual_status: "blocked",
      start_at: 1_900_000_000,
      due_at: 1_900_003_600,
      reminder: { method: "app", remind_at: 1_899_998_200 },
      subtasks: [{ name: "整理数据" }, { name: "  " }, { name: "写总结" }],
      group_id: group.id,
    });
    assert.match(created.id, /^[0-9a-f-]{36}$/);
    assert.equal(created.name, "提交周报");
    assert.equal(created.user_id, user.id);
    assert.equal(created.viewer_role, "owner");
    assert.equal(created.owner.id, user.id);
    assert.equal(created.priority, "high");
    assert.equal(created.manual_status, "blocked");
    assert.equal(created.display_status, "blocked");
    assert.equal(created.group_id, group.id);
    assert.equal(created.group, group.name);
    assert.deepEqual(created.reminder, { method: "app", remind_at: 1_899_998_200 });
    assert.deepEqual(created.subtasks.map((s: { name: string }) => s.name), ["整理数据", "写总结"]);
    assert.equal(created.completed, false);
    assert.equal(created.deleted_at, null);
    assert.equal(created.repeat_rule, null);
    assert.equal(created.is_repeat_occurrence, false);
    assert.deepEqual(created.participants, []);
    const read = await expectOk(server, "GET", `/todos/${created.id}`, { token: user.token });
    assert.deepEqual(read, created);
  });

  test("PATCH changes only the fields sent; PUT with only group_id keeps the rest", async () => {
    const created = await createTodo(server, user, { name: "原标题", description: "备注", priority: "low" });
    const patched = await expectOk(server, "PATCH", `/todos/${created.id}`, {
      token: user.token,
      body: { name: "新标题", source: null, reminder: null },
    });
    assert.equal(patched.name, "新标题");
    assert.equal(patched.description, "备注");
    assert.equal(patched.priority, "low");
    assert.equal(patched.source, "manual");
    const group = await expectOk(server, "POST", "/todo-groups", { token: user.token, body: { name: `组-${created.id.slice(0, 6)}` } });
    const moved = await expectOk(server, "PUT", `/todos/${created.id}`, { token: user.token, body: { group_id: group.id } });
    assert.equal(moved.group_id, group.id);
    assert.equal(moved.name, "新标题");
    const ungrouped = await expectOk(server, "PUT", `/todos/${created.id}`, { token: user.token, body: { group_id: null } });
    assert.equal(ungrouped.group_id, null);
  });

  test("a subtask list in a patch becomes the to-do's subtasks", async () => {
    const created = await createTodo(server, user, { name: "子任务", subtasks: [{ name: "一" }, { name: "二" }, { name: "三" }] });
    const [one, two] = created.subtasks;
    const patched = await expectOk(server, "PATCH", `/todos/${created.id}`, {
      token: user.token,
      body: { subtasks: [{ id: two.id, name: "二改", completed: true }, { name: "四" }, { id: one.id, name: "一" }] },
    });
    assert.deepEqual(
      patched.subtasks.map((s: { name: string; completed: boolean }) => [s.name, s.completed]),
      [["二改", true], ["四", false], ["一", false]],
    );
    assert.equal(patched.subtasks[0].id, two.id);
  });

  const malformed: Array<[string, string, unknown, string]> = [
    ["no name", "POST", { priority: "high" }, "INVALID_REQUEST"],
    ["a blank name", "POST", { name: "   " }, "INVALID_REQUEST"],
    ["a numeric name", "POST", { name: 12 }, "INVALID_REQUEST"],
    ["an unknown priority", "POST", { name: "x", priority: "critical" }, "INVALID_REQUEST"],
    ["a time as text", "POST", { name: "x", start_at: "tomorrow" }, "INVALID_REQUEST"],
    ["a fractional time", "POST", { name: "x", due_at: 1.5 }, "INVALID_REQUEST"],
    ["a due before the start", "POST", { name: "x", start_at: 2000, due_at: 1000 }, "INVALID_REQUEST"],
    ["an unknown reminder method", "POST", { name: "x", reminder: { method: "sms" } }, "INVALID_REQUEST"],
    ["subtasks that are not a list", "POST", { name: "x", subtasks: "a,b" }, "INVALID_REQUEST"],
    ["a subtask without a name", "POST", { name: "x", subtasks: [{ completed: true }] }, "INVALID_REQUEST"],
    ["a broken repeat rule", "POST", { name: "x", start_at: 1000, repeat_rule: { repeat_type: "hourly" } }, "INVALID_REPEAT_RULE"],
    ["an unknown participant", "POST", { name: "x", participant_user_ids: ["00000000-0000-4000-8000-000000000000"] }, "PARTICIPANT_NOT_FOUND"],
    ["a list body", "POST", [{ name: "x" }], "INVALID_REQUEST"],
    ["a text body", "POST", "name", "INVALID_REQUEST"],
  ];
  for (const [name, method, body, code] of malformed) {
    test(`${method} /todos with ${name} answers ${code} and writes nothing`, async () => {
      const before = (await expectOk(server, "GET", "/todos?page_size=1", { token: user.token })).total;
      const answer = await call(server, method, "/todos", { token: user.token, body });
      assert.equal(answer.status, 400);
      assert.match(answer.msg, new RegExp(`^${code}(:|$)`));
      assert.equal(answer.data, null);
      assert.equal((await expectOk(server, "GET", "/todos?page_size=1", { token: user.token })).total, before);
    });
  }

  test("a malformed patch changes nothing", async () => {
    const created = await createTodo(server, user, { name: "不变", subtasks: [{ name: "a" }] });
    const answer = await call(server, "PATCH", `/todos/${created.id}`, {
      token: user.token,
      body: { name: "变了", subtasks: [{ name: "b" }], repeat_rule: { repeat_type: "weekly", repeat_rule: { weekdays: [9] } } },
    });
    assert.match(answer.msg, /^INVALID_REPEAT_RULE/);
    assert.deepEqual(await expectOk(server, "GET", `/todos/${created.id}`, { token: user.token }), created);
  });

  test("an unknown id answers NOT_FOUND", async () => {
    for (const id of ["00000000-0000-4000-8000-000000000000", "not-a-uuid"]) {
      const answer = await call(server, "GET", `/todos/${id}`, { token: user.token });
      assert.equal(answer.status, 404);
      assert.match(answer.msg, /^NOT_FOUND/);
    }
  });
});

describe("to-do lists", () => {
  const { server, users: [user] } = useService();

  test("pages cover every to-do once and has_next marks the last page", async () => {
    const ids = new Set<string>();
    for (let n = 0; n < 25; n++) ids.add((await createTodo(server, user, { name: `t${n}` })).id);
    const seen: string[] = [];
    const flags: boolean[] = [];
    for (let page = 1; page <= 4; page++) {
      const answer = await expectOk(server, "GET", `/todos?scope=all&sort=manual&page=${page}&page_size=10`, { token: user.token });
      assert.equal(answer.total, 25);
      assert.equal(answer.page, page);
      assert.equal(answer.page_size, 10);
      seen.push(...answer.items.map((item: { id: string }) => item.id));
      flags.push(answer.has_next);
    }
    assert.deepEqual(flags, [true, true, false, false]);
    assert.equal(seen.length, 25);
    assert.deepEqual(new Set(seen), ids);
  });

  const badQueries = ["page=0", "page_size=0", "page_size=201", "scope=everything", "sort=name_asc", "page=abc"];
  for (const query of badQueries) {
    test(`the list refuses ${query}`, async () => {
      const answer = await call(server, "GET", `/todos?${query}`, { token: user.token });
      assert.equal(answer.status, 400);
      assert.match(answer.msg, /^INVALID_REQUEST/);
    });
  }

  test("sorting by due time puts to-dos without one last", async () => {
    const other = await signIn(server);
    for (const body of [{ name: "none" }, { name: "late", due_at: 3000 }, { name: "early", due_at: 1000 }]) {
      await createTodo(server, other, body);
      server.clock.advance(1);
    }
    assert.deepEqual(await listNames(server, other, "sort=due_asc"), ["early", "late", "none"]);
    assert.deepEqual(await listNames(server, other, "sort=due_desc"), ["late", "early", "none"]);
    assert.deepEqual(await listNames(server, other, "sort=created_asc"), ["none", "late", "early"]);
  });
});

describe("manual order, completion and deletion", () => {
  const { server, users: [user] } = useService();
  const ids: Record<string, string> = {};
  before(async () => {
    for (const name of ["A", "B", "C", "D"]) ids[name] = (await createTodo(server, user, { name })).id;
  });

  const move = (name: string, previous: string | null, next: string | null) =>
    expectOk(server, "POST", `/todos/${ids[name]}/move`, {
      token: user.token,
      body: { previous_todo_id: previous && ids[previous], next_todo_id: next && ids[next] },
    });

  test("new to-dos come first and moves are kept", async () => {
    assert.deepEqual(await listNames(server, user), ["D", "C", "B", "A"]);
    await move("A", "D", "C");
    assert.deepEqual(await listNames(server, user), ["D", "A", "C", "B"]);
    await move("D", null, "B");
    assert.deepEqual(await listNames(server, user), ["A", "C", "D", "B"]);
    await move("A", "B", null);
    assert.deepEqual(await listNames(server, user), ["C", "D", "B", "A"]);
    await move("A", null, "C");
    assert.deepEqual(await listNames(server, user), ["A", "C", "D", "B"]);
  });

  test("many moves into the same gap keep the order exact", async () => {
    // Each move halves the gap between C and D until the list must be renumbered.
    for (let round = 0; round < 70; round++) {
      const name = round % 2 === 0 ? "A" : "B";
      await move(name, "C", "D");
    }
    assert.deepEqual(await listNames(server, user), ["C", "B", "A", "D"]);
  });

  test("a move next to an unknown to-do answers NOT_FOUND", async () => {
    const answer = await call(server, "POST", `/todos/${ids.A}/move`, {
      token: user.token,
      body: { previous_todo_id: "00000000-0000-4000-8000-000000000000" },
    });
    assert.equal(answer.status, 404);
  });

  test("complete and uncomplete move a to-do between the scopes", async () => {
    const done = await expectOk(server, "POST", `/todos/${ids.B}/complete`, { token: user.token });
    assert.equal(done.completed, true);
    assert.equal(done.completed_at, server.clock.now);
    assert.equal(done.display_status, "completed");
    assert.deepEqual(await listNames(server, user, "scope=completed"), ["B"]);
    assert.ok(!(await listNames(server, user, "scope=active")).includes("B"));
    const reopened = await expectOk(server, "POST", `/todos/${ids.B}/uncomplete`, { token: user.token });
    assert.equal(reopened.completed, false);
    assert.equal(reopened.completed_at, null);
  });

  test("deletion is soft: the record leaves the lists but stays stored with deleted_at", async () => {
    const answer = await expectOk(server, "DELETE", `/todos/${ids.D}`, { token: user.token });
    assert.equal(answer.deleted_at, server.clock.now);
    assert.equal((await call(server, "GET", `/todos/${ids.D}`, { token: user.token })).status, 404);
    assert.ok(!(await listNames(server, user)).includes("D"));
    const deleted = await expectOk(server, "GET", "/todos?scope=deleted", { token: user.token });
    assert.deepEqual(deleted.items.map((item: { id: string; deleted_at: number }) => [item.id, item.deleted_at]), [[ids.D, server.clock.now]]);
    const row = await server.ctx.db.selectFrom("todos").select(["name", "deleted_at"]).where("id", "=", ids.D).executeTakeFirst();
    assert.deepEqual(row, { name: "D", deleted_at: server.clock.now });
    assert.equal((await call(server, "DELETE", `/todos/${ids.D}`, { token: user.token })).status, 404);
  });

  test("batch delete removes all or nothing", async () => {
    const other = await signIn(server);
    const foreign = await createTodo(server, other, { name: "foreign" });
    const x = await createTodo(server, user, { name: "X" });
    const y = await createTodo(server, user, { name: "Y" });
    const refused = await call(server, "POST", "/todos/batch-delete", { token: user.token, body: { todo_ids: [x.id, foreign.id] } });
    assert.equal(refused.status, 404);
    assert.ok((await listNames(server, user)).includes("X"));
    assert.equal((await expectOk(server, "GET", `/todos/${foreign.id}`, { token: other.token })).deleted_at, null);
    const done = await expectOk(server, "POST", "/todos/batch-delete", { token: user.token, body: { todo_ids: [x.id, y.id] } });
    assert.deepEqual(done.deleted_ids.sort(), [x.id, y.id].sort());
    const names = await listNames(server, user);
    assert.ok(!names.includes("X") && !names.includes("Y"));
    const empty = await call(server, "POST", "/todos/batch-delete", { token: user.token, body: { todo_ids: [] } });
    assert.match(empty.msg, /^INVALID_REQUEST/);
  });
});
