import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { dayNumber, instantOf } from "../src/todos/repeat/zoned-time.js";
import { call, expectOk, signIn, startServer, type TestServer, type TestUser } from "./helpers/server.js";
import { useService } from "./helpers/service.js";
import { openSocket } from "./helpers/socket.js";

const shanghai = (year: number, month: number, day: number, hour = 0) => instantOf(dayNumber(year, month, day), hour, 0, 0, "Asia/Shanghai");

const WEEKLY = { repeat_type: "weekly", repeat_rule: { interval: 1, weekdays: [1, 3], ends: { type: "never" } } };
// The same rule as the page writes it back: Sunday-zero weekday text and the custom form's extra fields.
const WEEKLY_AS_PAGE = { repeat_type: "weekly", repeat_rule: { weekdays: ["3", "1"], month_mode: "date" } };

describe("a shared repeating to-do keeps its owner's history", () => {
  let server: TestServer;
  let owner: TestUser;
  let participant: TestUser;
  let stranger: TestUser;
  before(async () => {
    // Thursday 2026-03-12 in Shanghai.
    server = await startServer({ now: shanghai(2026, 3, 12, 10) });
    [owner, participant, stranger] = [await signIn(server), await signIn(server), await signIn(server)];
  });
  after(() => server.close());

  /** A weekly to-do shared with the participant, its Monday and Wednesday occurrences settled. */
  async function sharedWithHistory() {
    const todo = await expectOk(server, "POST", "/todos", {
      token: owner.token,
      body: { name: "周会", start_at: shanghai(2026, 3, 2, 9), participant_user_ids: [participant.id], repeat_rule: WEEKLY },
    });
    const settled = [shanghai(2026, 3, 9, 9), shanghai(2026, 3, 11, 9)];
    await expectOk(server, "POST", `/todos/${todo.id}/repeat-occurrences/${settled[0]}/complete`, { token: owner.token });
    await expectOk(server, "PATCH", `/todos/${todo.id}/repeat-occurrences/${settled[1]}`, { token: owner.token, body: { manual_status: "canceled" } });
    return { todo, settled };
  }

  async function settledStates(todoId: string, settled: number[]) {
    const window = await expectOk(server, "GET", `/todos/${todoId}/repeat-occurrences?start_at=${settled[0]}&end_at=${settled[1] + 1}`, {
      token: owner.token,
    });
    return window.items.map((item: any) => [item.occurrence_completed_at !== null, item.occurrence_manual_status]);
  }

  const unchanged: Array<[string, () => TestUser, unknown]> = [
    ["the participant sends the stored rule", () => participant, WEEKLY],
    ["the participant sends the rule in the page's spelling", () => participant, WEEKLY_AS_PAGE],
    ["the owner sends the stored rule", () => owner, WEEKLY],
  ];
  for (const [name, who, rule] of unchanged) {
    test(`${name} with a new title: the title changes, the settled occurrences stay`, async () => {
      const { todo, settled } = await sharedWithHistory();
      const updated = await expectOk(server, "PATCH", `/todos/${todo.id}`, { token: who().token, body: { name: "周会（改）", repeat_rule: rule } });
      assert.equal(updated.name, "周会（改）");
      assert.equal(updated.repeat_rule_id, todo.repeat_rule_id);
      assert.deepEqual(await settledStates(todo.id, settled), [[true, null], [false, "canceled"]]);
    });
  }

  const refused: Array<[string, unknown]> = [
    ["another rule", { repeat_type: "daily" }],
    ["no rule", null],
  ];
  for (const [name, rule] of refused) {
    test(`the participant sending ${name} is refused with FORBIDDEN and changes nothing`, async () => {
      const { todo, settled } = await sharedWithHistory();
      const answer = await call(server, "PUT", `/todos/${todo.id}`, { token: participant.token, body: { name: "改掉", repeat_rule: rule } });
      assert.equal(answer.status, 403);
      assert.match(answer.msg, /^FORBIDDEN/);
      const stored = await expectOk(server, "GET", `/todos/${todo.id}`, { token: owner.token });
      assert.equal(stored.name, "周会");
      assert.deepEqual(stored.repeat_rule, todo.repeat_rule);
      assert.deepEqual(await settledStates(todo.id, settled), [[true, null], [false, "canceled"]]);
    });
  }

  test("the owner's new rule starts afresh", async () => {
    const { todo, settled } = await sharedWithHistory();
    const updated = await expectOk(server, "PATCH", `/todos/${todo.id}`, {
      token: owner.token,
      body: { repeat_rule: { repeat_type: "weekly", repeat_rule: { weekdays: [1, 3, 5] } } },
    });
    assert.notEqual(updated.repeat_rule_id, todo.repeat_rule_id);
    assert.deepEqual(await settledStates(todo.id, settled), [[false, null], [false, null]]);
  });

  test("a participant leaves: the owner hears of it and the to-do is gone for the participant", async () => {
    const { todo } = await sharedWithHistory();
    const ownerSocket = await openSocket(server, owner.token);
    try {
      const left = await expectOk(server, "POST", `/todos/${todo.id}/leave`, { token: participant.token });
      assert.deepEqual(left, { todo_id: todo.id, user_id: participant.id, left_at: server.clock.now });
      const notice = await ownerSocket.waitFor((message) => message.kind === "todo_updated" && message.payload.change === "participant_left");
      assert.equal(notice.title, "参与人已退出任务");
      assert.equal(notice.content, `用户${participant.phone.slice(-4)}退出了任务「周会」`);
      await ownerSocket.waitFor((message) => message.type === "todo.updated" && message.data.notification_id === notice.id);
      const stored = await expectOk(server, "GET", `/todos/${todo.id}`, { token: owner.token });
      assert.deepEqual(stored.participants, []);
      assert.equal((await call(server, "GET", `/todos/${todo.id}`, { token: participant.token })).status, 404);
      const participating = await expectOk(server, "GET", "/todos/participating", { token: participant.token });
      assert.ok(!participating.items.some((item: any) => item.id === todo.id));
    } finally {
      ownerSocket.close();
    }
  });

  const cannotLeave: Array<[string, () => TestUser, number, string]> = [
    ["the owner", () => owner, 403, "FORBIDDEN"],
    ["a stranger", () => stranger, 404, "NOT_FOUND"],
  ];
  for (const [name, who, status, code] of cannotLeave) {
    test(`${name} cannot leave the to-do`, async () => {
      const { todo } = await sharedWithHistory();
      const answer = await call(server, "POST", `/todos/${todo.id}/leave`, { token: who().token });
      assert.equal(answer.status, status);
      assert.equal(answer.msg.split(":")[0], code);
      const stored = await expectOk(server, "GET", `/todos/${todo.id}`, { token: owner.token });
      assert.deepEqual(stored.participants.map((item: any) => item.user_id), [participant.id]);
    });
  }
});

describe("a repeat rule that ends before it starts", () => {
  const { server, users: [user] } = useService({ now: shanghai(2026, 3, 12, 10) });

  const endsAt = (until: number) => ({ repeat_type: "daily", repeat_rule: { ends: { type: "until", until_at: until } } });
  const cases: Array<[string, Record<string, unknown>, number]> = [
    ["until the day before the start", { start_at: shanghai(2026, 3, 20, 9), repeat_rule: endsAt(shanghai(2026, 3, 19, 9)) }, 400],
    ["until the start's own midnight, before the start", { start_at: shanghai(2026, 3, 20, 9), repeat_rule: endsAt(shanghai(2026, 3, 20)) }, 400],
    ["until before creation without a start or due time", { repeat_rule: endsAt(shanghai(2026, 3, 1)) }, 400],
    ["until before the due time without a start", { due_at: shanghai(2026, 3, 20, 18), repeat_rule: endsAt(shanghai(2026, 3, 20, 9)) }, 400],
    ["until exactly the start", { start_at: shanghai(2026, 3, 20, 9), repeat_rule: endsAt(shanghai(2026, 3, 20, 9)) }, 200],
  ];
  for (const [name, body, status] of cases) {
    test(`${name} answers ${status}`, async () => {
      const answer = await call(server, "POST", "/todos", { token: user.token, body: { name: "重复", ...body } });
      assert.equal(answer.status, status, answer.msg);
      if (status === 400) assert.match(answer.msg, /^INVALID_REPEAT_RULE/);
    });
  }

  test("a change that moves the start past the rule's end is refused and keeps the to-do", async () => {
    const todo = await expectOk(server, "POST", "/todos", { token: user.token, body: { name: "重复", start_at: shanghai(2026, 3, 13, 9) } });
    const answer = await call(server, "PATCH", `/todos/${todo.id}`, {
      token: user.token,
      body: { start_at: shanghai(2026, 4, 1, 9), repeat_rule: endsAt(shanghai(2026, 3, 31, 9)) },
    });
    assert.equal(answer.status, 400);
    assert.match(answer.msg, /^INVALID_REPEAT_RULE/);
    const stored = await expectOk(server, "GET", `/todos/${todo.id}`, { token: user.token });
    assert.equal(stored.start_at, shanghai(2026, 3, 13, 9));
    assert.equal(stored.repeat_rule, null);
  });
});
