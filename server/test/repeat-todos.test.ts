import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { dayNumber, instantOf } from "../src/todos/repeat/zoned-time.js";
import { call, expectOk, signIn } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

const shanghai = (date: string, time = "00:00") => {
  const [year, month, day] = date.split("-").map(Number);
  const [hour, minute] = time.split(":").map(Number);
  return instantOf(dayNumber(year, month, day), hour, minute, 0, "Asia/Shanghai");
};

describe("repeating to-dos over HTTP", () => {
  const { server, users: [user] } = useService({ now: shanghai("2026-03-10", "10:00") });
  let weekly: any;
  before(async () => {
    // Tuesday 2026-03-10, 10:00 in Shanghai.
    weekly = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: {
        name: "周会",
        start_at: shanghai("2026-03-02", "09:00"),
        due_at: shanghai("2026-03-02", "10:00"),
        reminder: { method: "app", remind_at: shanghai("2026-03-02", "08:30") },
        repeat_rule: { repeat_type: "weekly", repeat_rule: { interval: 1, weekdays: [1, 3], ends: { type: "never" } } },
      },
    });
  });

  const occurrenceUrl = (id: string, at: number, action: string) => `/todos/${id}/repeat-occurrences/${at}/${action}`;

  test("the rule is stored in the service form and the next occurrence is computed", () => {
    assert.equal(weekly.repeat_rule.repeat_type, "weekly");
    assert.deepEqual(weekly.repeat_rule.repeat_rule.weekdays, [1, 3]);
    assert.match(weekly.repeat_rule_id, /^[0-9a-f-]{36}$/);
    const next = weekly.next_repeat_occurrence;
    assert.equal(next.is_repeat_occurrence, true);
    assert.equal(next.template_todo_id, weekly.id);
    assert.equal(next.occurrence_at, shanghai("2026-03-11", "09:00"));
    assert.equal(next.start_at, shanghai("2026-03-11", "09:00"));
    assert.equal(next.due_at, shanghai("2026-03-11", "10:00"));
    assert.equal(next.occurrence_reminder_at, shanghai("2026-03-11", "08:30"));
    assert.equal(next.occurrence_completed_at, null);
    assert.equal(next.next_repeat_occurrence, null);
  });

  test("today's list holds the day's occurrence and no template", async () => {
    const plain = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "当天", start_at: shanghai("2026-03-11", "14:00"), due_at: shanghai("2026-03-11", "15:00") },
    });
    const overdue = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "逾期", start_at: shanghai("2026-03-01", "09:00"), due_at: shanghai("2026-03-01", "10:00") },
    });
    const finished = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "已完成的旧事", start_at: shanghai("2026-03-01", "09:00"), due_at: shanghai("2026-03-01", "10:00") },
    });
    await expectOk(server, "POST", `/todos/${finished.id}/complete`, { token: user.token });
    await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "明天以后", start_at: shanghai("2026-03-12", "09:00"), due_at: shanghai("2026-03-12", "10:00") },
    });

    const day = await expectOk(server, "GET", `/todos/today?date=${shanghai("2026-03-11")}`, { token: user.token });
    const keys = day.items.map((item: any) => (item.is_repeat_occurrence ? `${item.template_todo_id}:${item.occurrence_at}` : item.id));
    assert.deepEqual(new Set(keys), new Set([plain.id, overdue.id, `${weekly.id}:${shanghai("2026-03-11", "09:00")}`]));
    const thursday = await expectOk(server, "GET", `/todos/today?date=${shanghai("2026-03-12")}`, { token: user.token });
    assert.ok(!thursday.items.some((item: any) => item.is_repeat_occurrence), "no occurrence on Thursday");
  });

  test("completing one occurrence moves the next occurrence on; uncompleting brings it back", async () => {
    const wednesday = shanghai("2026-03-11", "09:00");
    const done = await expectOk(server, "POST", occurrenceUrl(weekly.id, wednesday, "complete"), { token: user.token });
    assert.equal(done.occurrence_at, wednesday);
    assert.equal(done.completed, true);
    assert.equal(done.occurrence_completed_at, server.clock.now);

    const template = await expectOk(server, "GET", `/todos/${weekly.id}`, { token: user.token });
    assert.equal(template.completed, false, "the template itself stays open");
    assert.equal(template.next_repeat_occurrence.occurrence_at, shanghai("2026-03-16", "09:00"));
    const day = await expectOk(server, "GET", `/todos/today?date=${shanghai("2026-03-11")}`, { token: user.token });
    const occurrence = day.items.find((item: any) => item.template_todo_id === weekly.id);
    assert.equal(occurrence.occurrence_completed_at, server.clock.now);

    const reopened = await expectOk(server, "POST", occurrenceUrl(weekly.id, wednesday, "uncomplete"), { token: user.token });
    assert.equal(reopened.completed, false);
    assert.equal(reopened.completed_at, null);
    assert.equal(reopened.occurrence_completed_at, null);
    const again = await expectOk(server, "GET", `/todos/${weekly.id}`, { token: user.token });
    assert.equal(again.next_repeat_occurrence.occurrence_at, wednesday);
  });

  test("a canceled occurrence is skipped until it is restored", async () => {
    const wednesday = shanghai("2026-03-11", "09:00");
    const route = `/todos/${weekly.id}/repeat-occurrences/${wednesday}`;
    const canceled = await expectOk(server, "PATCH", route, { token: user.token, body: { manual_status: "canceled" } });
    assert.equal(canceled.occurrence_manual_status, "canceled");
    assert.equal(canceled.display_status, "canceled");
    assert.equal((await expectOk(server, "GET", `/todos/${weekly.id}`, { token: user.token })).next_repeat_occurrence.occurrence_at, shanghai("2026-03-16", "09:00"));
    const refused = await call(server, "PATCH", route, { token: user.token, body: { manual_status: "paused" } });
    assert.equal(refused.status, 400);
    await expectOk(server, "PATCH", route, { token: user.token, body: { manual_status: null } });
    assert.equal((await expectOk(server, "GET", `/todos/${weekly.id}`, { token: user.token })).next_repeat_occurrence.occurrence_at, wednesday);
  });

  test("times that are not occurrences are unavailable", async () => {
    const single = await expectOk(server, "POST", "/todos", { token: user.token, body: { name: "单次", start_at: shanghai("2026-03-11", "09:00") } });
    const cases: Array<[string, number]> = [
      [weekly.id, shanghai("2026-03-11", "09:01")],
      [weekly.id, shanghai("2026-03-12", "09:00")],
      [weekly.id, shanghai("2026-02-25", "09:00")],
      [single.id, shanghai("2026-03-11", "09:00")],
    ];
    for (const [id, at] of cases) {
      const answer = await call(server, "POST", occurrenceUrl(id, at, "complete"), { token: user.token });
      assert.equal(answer.status, 404);
      assert.equal(answer.msg, "REPEAT_OCCURRENCE_UNAVAILABLE");
    }
    const malformed = await call(server, "POST", `/todos/${weekly.id}/repeat-occurrences/soon/complete`, { token: user.token });
    assert.equal(malformed.status, 400);
  });

  test("a rule ending after a count has no next occurrence once all are done", async () => {
    const twice = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: {
        name: "两次",
        start_at: shanghai("2026-03-10", "20:00"),
        repeat_rule: { repeat_type: "daily", repeat_rule: { ends: { type: "count", count: 2 } } },
      },
    });
    for (const day of ["2026-03-10", "2026-03-11"]) {
      assert.equal(twice.next_repeat_occurrence === null, false);
      await expectOk(server, "POST", occurrenceUrl(twice.id, shanghai(day, "20:00"), "complete"), { token: user.token });
    }
    assert.equal((await expectOk(server, "GET", `/todos/${twice.id}`, { token: user.token })).next_repeat_occurrence, null);
    const third = await call(server, "POST", occurrenceUrl(twice.id, shanghai("2026-03-12", "20:00"), "complete"), { token: user.token });
    assert.equal(third.msg, "REPEAT_OCCURRENCE_UNAVAILABLE");
  });

  test("a new repeat rule starts without the old occurrences' states", async () => {
    const todo = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "换规则", start_at: shanghai("2026-03-10", "21:00"), repeat_rule: { repeat_type: "daily" } },
    });
    await expectOk(server, "POST", occurrenceUrl(todo.id, shanghai("2026-03-10", "21:00"), "complete"), { token: user.token });
    assert.equal((await expectOk(server, "GET", `/todos/${todo.id}`, { token: user.token })).next_repeat_occurrence.occurrence_at, shanghai("2026-03-11", "21:00"));
    const changed = await expectOk(server, "PATCH", `/todos/${todo.id}`, {
      token: user.token,
      body: { repeat_rule: { repeat_type: "weekly", repeat_rule: { weekdays: [2] } } },
    });
    assert.equal(changed.next_repeat_occurrence.occurrence_at, shanghai("2026-03-10", "21:00"));
    assert.equal(changed.next_repeat_occurrence.occurrence_completed_at, null);
    const single = await expectOk(server, "PATCH", `/todos/${todo.id}`, { token: user.token, body: { repeat_rule: null } });
    assert.equal(single.repeat_rule, null);
    assert.equal(single.repeat_rule_id, null);
    assert.equal(single.next_repeat_occurrence, null);
  });

  test("monthly on the 31st lists the last day of short months", async () => {
    const monthly = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "月底结算", start_at: shanghai("2026-01-31", "18:00"), repeat_rule: { repeat_type: "monthly", repeat_rule: { month_days: [31] } } },
    });
    const list = await expectOk(server, "GET", `/todos/${monthly.id}/repeat-occurrences?start_at=${shanghai("2026-02-01")}&end_at=${shanghai("2026-05-01")}`, {
      token: user.token,
    });
    assert.deepEqual(
      list.items.map((item: any) => item.occurrence_at),
      [shanghai("2026-02-28", "18:00"), shanghai("2026-03-31", "18:00"), shanghai("2026-04-30", "18:00")],
    );
  });

  test("occurrences follow the owner's time zone", async () => {
    const berlin = await signIn(server);
    await expectOk(server, "PUT", "/timezone", { token: berlin.token, body: { timezone: "Europe/Berlin" } });
    // 09:00 in Berlin on Saturday 2026-03-28; the clocks change that night, the wall time stays.
    const start = Date.UTC(2026, 2, 28, 8, 0, 0) / 1000;
    const todo = await expectOk(server, "POST", "/todos", {
      token: berlin.token,
      body: { name: "晨跑", start_at: start, repeat_rule: { repeat_type: "daily" } },
    });
    const list = await expectOk(server, "GET", `/todos/${todo.id}/repeat-occurrences?start_at=${start}&end_at=${start + 86_400}`, {
      token: berlin.token,
    });
    assert.deepEqual(list.items.map((item: any) => item.occurrence_at), [start, start + 86_400 - 3600]);
  });

  test("a participant may not complete an occurrence", async () => {
    const friend = await signIn(server);
    await expectOk(server, "PUT", `/todos/${weekly.id}/participants`, { token: user.token, body: { participant_user_ids: [friend.id] } });
    const answer = await call(server, "POST", occurrenceUrl(weekly.id, shanghai("2026-03-11", "09:00"), "complete"), { token: friend.token });
    assert.equal(answer.status, 403);
    const shared = await expectOk(server, "GET", `/todos/today?date=${shanghai("2026-03-11")}`, { token: friend.token });
    assert.ok(shared.items.some((item: any) => item.template_todo_id === weekly.id), "the participant sees the occurrence");
  });
});

describe("subtasks", () => {
  const { server, users: [user] } = useService();

  test("subtasks are added at the end, changed, moved and deleted", async () => {
    const todo = await expectOk(server, "POST", "/todos", { token: user.token, body: { name: "母任务", subtasks: [{ name: "a" }] } });
    const route = `/todos/${todo.id}/subtasks`;
    const b = await expectOk(server, "POST", route, { token: user.token, body: { name: " b " } });
    const c = await expectOk(server, "POST", route, { token: user.token, body: { name: "c" } });
    assert.equal(b.name, "b");
    const names = async () => (await expectOk(server, "GET", `/todos/${todo.id}`, { token: user.token })).subtasks.map((s: any) => s.name);
    assert.deepEqual(await names(), ["a", "b", "c"]);

    const toggled = await expectOk(server, "PATCH", `${route}/${b.id}`, { token: user.token, body: { completed: true } });
    assert.equal(toggled.completed, true);
    assert.equal(toggled.completed_at, server.clock.now);
    assert.equal(toggled.name, "b");

    await expectOk(server, "POST", `${route}/${c.id}/move`, { token: user.token, body: { previous_subtask_id: null, next_subtask_id: todo.subtasks[0].id } });
    assert.deepEqual(await names(), ["c", "a", "b"]);
    await expectOk(server, "POST", `${route}/${c.id}/move`, { token: user.token, body: { previous_subtask_id: b.id, next_subtask_id: null } });
    assert.deepEqual(await names(), ["a", "b", "c"]);

    const removed = await expectOk(server, "DELETE", `${route}/${b.id}`, { token: user.token });
    assert.equal(removed.deleted_at, server.clock.now);
    assert.deepEqual(await names(), ["a", "c"]);
    assert.equal((await call(server, "PATCH", `${route}/${b.id}`, { token: user.token, body: { name: "x" } })).status, 404);
  });

  const refused: Array<[string, unknown]> = [
    ["a blank name", { name: "  " }],
    ["no name", {}],
    ["a completed flag as text", { name: "x", completed: "yes" }],
  ];
  for (const [name, body] of refused) {
    test(`adding a subtask with ${name} is refused`, async () => {
      const todo = await expectOk(server, "POST", "/todos", { token: user.token, body: { name: "空" } });
      const answer = await call(server, "POST", `/todos/${todo.id}/subtasks`, { token: user.token, body });
      assert.equal(answer.status, 400);
      assert.match(answer.msg, /^INVALID_REQUEST/);
      assert.deepEqual((await expectOk(server, "GET", `/todos/${todo.id}`, { token: user.token })).subtasks, []);
    });
  }

  test("a subtask of another to-do cannot be reached through this one", async () => {
    const first = await expectOk(server, "POST", "/todos", { token: user.token, body: { name: "一", subtasks: [{ name: "s" }] } });
    const second = await expectOk(server, "POST", "/todos", { token: user.token, body: { name: "二" } });
    const answer = await call(server, "PATCH", `/todos/${second.id}/subtasks/${first.subtasks[0].id}`, { token: user.token, body: { name: "x" } });
    assert.equal(answer.status, 404);
  });
});
