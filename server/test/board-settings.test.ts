import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { call, expectOk } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

// What the board sends: its view, sort, grouping and fields, and a filters object holding the
// per-view preferences next to keys the service does not know.
const boardSettings = {
  view: "kanban",
  sort: "due_asc",
  group_by: "priority",
  visible_fields: ["start", "due", "subtaskProgress"],
  filters: {
    view_preferences: {
      kanban: { sort: "due_asc", sort_field: "due", sort_direction: "asc", group_by: "priority", visible_fields: ["due"], filter: null, status_filter: "全部" },
      list: { sort: null, filter: { field: "priority", operator: "is", value: "high" } },
    },
    pinned: [1, 2, 3],
    nested: { deeper: { deepest: "保留" } },
  },
};

describe("board settings", () => {
  const { server, users: [user] } = useService();

  const read = () => expectOk(server, "GET", "/me/task-board-settings", { token: user.token });

  test("filters are stored whole, keys the service does not know included, and a new filters object replaces the old one", async () => {
    assert.deepEqual(await expectOk(server, "PATCH", "/me/task-board-settings", { token: user.token, body: boardSettings }), boardSettings);
    assert.deepEqual(await read(), boardSettings);
    const narrower = { filters: { view_preferences: {} } };
    const saved = await expectOk(server, "PATCH", "/me/task-board-settings", { token: user.token, body: narrower });
    assert.deepEqual(saved, { ...boardSettings, filters: narrower.filters });
    assert.deepEqual(await read(), saved);
  });

  const oversizedText = "x".repeat(2 * 1024 * 1024);
  const malformed: Array<[string, string]> = [
    ["broken JSON", '{"view":'],
    ["an empty body", ""],
    ["an array", "[]"],
    ["null", "null"],
    ["a text", '"kanban"'],
    ["filters as a list", JSON.stringify({ filters: [] })],
    ["filters as a text", JSON.stringify({ filters: "x" })],
    ["a field that is not text", JSON.stringify({ visible_fields: [1] })],
    ["an unknown top-level key", JSON.stringify({ theme: "dark" })],
    ["filters over the size limit", JSON.stringify({ filters: { note: "x".repeat(70 * 1024) } })],
    ["a body over the service's request limit", JSON.stringify({ filters: { note: oversizedText } })],
  ];
  for (const [name, rawBody] of malformed) {
    test(`${name} gets INVALID_SETTINGS and changes nothing`, async () => {
      const before = await read();
      const answer = await call(server, "PATCH", "/me/task-board-settings", { token: user.token, rawBody });
      assert.equal(answer.status, 400, `${answer.status} ${answer.msg}`);
      assert.equal(answer.msg.split(":")[0], "INVALID_SETTINGS");
      assert.deepEqual(await read(), before);
    });
  }

  test("the app settings refuse an oversized or broken body the same way", async () => {
    const before = await expectOk(server, "GET", "/me/settings", { token: user.token });
    for (const rawBody of ['{"launch_at_startup":', JSON.stringify({ global_shortcut: oversizedText })]) {
      const answer = await call(server, "PATCH", "/me/settings", { token: user.token, rawBody });
      assert.equal(answer.status, 400);
      assert.equal(answer.msg.split(":")[0], "INVALID_SETTINGS");
    }
    assert.deepEqual(await expectOk(server, "GET", "/me/settings", { token: user.token }), before);
  });
});

describe("what the board sends to the to-do and group routes", () => {
  const { server, users: [owner, friend] } = useService({ users: 2 });

  test("the database seeds a default group that cannot be deleted", async () => {
    const groups = await expectOk(server, "GET", "/todo-groups?page=1&page_size=200", { token: owner.token });
    const defaults = groups.items.filter((group: { is_default: boolean }) => group.is_default);
    assert.equal(defaults.length, 1);
    const answer = await call(server, "DELETE", `/todo-groups/${defaults[0].id}`, { token: owner.token });
    assert.equal(answer.status, 409);
    const after = await expectOk(server, "GET", "/todo-groups?page=1&page_size=200", { token: owner.token });
    assert.ok(after.items.some((group: { id: string }) => group.id === defaults[0].id));
  });

  test("a PUT with only the group id changes only the group", async () => {
    const group = await expectOk(server, "POST", "/todo-groups", { token: owner.token, body: { name: "客户跟进" } });
    const todo = await expectOk(server, "POST", "/todos", {
      token: owner.token,
      body: { name: "拜访", description: "带资料", priority: "high", start_at: 1_900_000_000, due_at: 1_900_003_600, subtasks: [{ name: "约时间" }] },
    });
    const moved = await expectOk(server, "PUT", `/todos/${todo.id}`, { token: owner.token, body: { group_id: group.id } });
    assert.equal(moved.group_id, group.id);
    for (const field of ["name", "description", "priority", "start_at", "due_at"]) assert.deepEqual(moved[field], todo[field], field);
    assert.deepEqual(moved.subtasks.map((subtask: { name: string }) => subtask.name), ["约时间"]);
  });

  test("only the owner deletes a to-do or sets its participants", async () => {
    const todo = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "共享", participant_user_ids: [friend.id] } });
    const refused = [
      await call(server, "PUT", `/todos/${todo.id}/participants`, { token: friend.token, body: { participant_user_ids: [] } }),
      await call(server, "DELETE", `/todos/${todo.id}`, { token: friend.token }),
    ];
    for (const answer of refused) assert.ok(answer.status >= 400 && answer.status < 500, `${answer.status} ${answer.msg}`);
    const still = await expectOk(server, "GET", `/todos/${todo.id}`, { token: owner.token });
    assert.deepEqual(still.participants.map((participant: { user_id: string }) => participant.user_id), [friend.id]);
  });

  test("a move names neighbours among the user's own to-dos, else NOT_FOUND", async () => {
    for (const name of ["甲", "乙", "丙"]) await expectOk(server, "POST", "/todos", { token: friend.token, body: { name } });
    const order = async () =>
      (await expectOk(server, "GET", "/todos?scope=all&sort=manual&page=1&page_size=100", { token: friend.token })).items.map(
        (item: { id: string }) => item.id,
      );
    const [first, second, third] = await order();
    const foreign = await expectOk(server, "POST", "/todos", { token: owner.token, body: { name: "别人的" } });
    const refused = await call(server, "POST", `/todos/${third}/move`, { token: friend.token, body: { previous_todo_id: foreign.id, next_todo_id: null } });
    assert.equal(refused.status, 404);
    assert.deepEqual(await order(), [first, second, third]);
    await expectOk(server, "POST", `/todos/${third}/move`, { token: friend.token, body: { previous_todo_id: null, next_todo_id: first } });
    assert.deepEqual(await order(), [third, first, second]);
  });
});
