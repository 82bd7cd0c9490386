import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { dayNumber, instantOf, isoWeekday, localDay } from "../src/todos/repeat/zoned-time.js";
import { call, expectOk } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

const SHANGHAI = "Asia/Shanghai";
const DAY = 86_400;

/** `{"a":{"a":...}}` or `[[...]]` nested `depth` levels deep, as JSON text (too deep for JSON.stringify). */
function nested(depth: number, kind: "object" | "array"): string {
  const [open, close] = kind === "object" ? ['{"a":', "}"] : ["[", "]"];
  return open.repeat(depth) + "1" + close.repeat(depth);
}

describe("requests that would hold or break the service are refused up front", () => {
  const { server, users: [user] } = useService();

  const pages: Array<[string, string]> = [
    ["/todos", "1e300"],
    ["/todos", "Infinity"],
    ["/todos/participating", "99999999999"],
    ["/memos", "1e300"],
    ["/todo-groups", "1e300"],
    ["/notifications", "10001"],
  ];
  for (const [route, page] of pages) {
    test(`${route}?page=${page} answers 400`, async () => {
      const answer = await call(server, "GET", `${route}?page=${page}`, { token: user.token });
      assert.equal(answer.status, 400, answer.msg);
      assert.match(answer.msg, /^INVALID_REQUEST/);
    });
  }

  test("the last allowed page still answers, empty", async () => {
    const answer = await expectOk(server, "GET", "/todos?page=10000", { token: user.token });
    assert.deepEqual(answer.items, []);
  });

  const deepBodies: Array<[string, string, (depth: number) => string, string]> = [
    ["PATCH", "/me/task-board-settings", (depth) => `{"filters":${nested(depth, "object")}}`, "INVALID_SETTINGS"],
    ["PATCH", "/me/settings", (depth) => `{"general":${nested(depth, "array")}}`, "INVALID_SETTINGS"],
    ["POST", "/events", (depth) => `{"event_name":"page_view","properties":${nested(depth, "object")}}`, "INVALID_REQUEST"],
    ["POST", "/ai/intent-attempts", (depth) => `{"steps":${nested(depth, "array")}}`, "INVALID_REQUEST"],
    ["POST", "/todos", (depth) => `{"name":"深","repeat_rule":${nested(depth, "object")}}`, "INVALID_REQUEST"],
  ];
  for (const [method, route, body, code] of deepBodies) {
    test(`${method} ${route} with a body nested far too deep answers 400 ${code} and stores nothing`, async () => {
      const before = await call(server, "GET", "/todos?page_size=200", { token: user.token });
      for (const depth of [40, 2_000]) {
        const answer = await call(server, method, route, { token: user.token, rawBody: body(depth) });
        assert.equal(answer.status, 400, `${depth}: ${answer.msg}`);
        assert.equal(answer.msg.split(":")[0], code);
      }
      assert.deepEqual(await call(server, "GET", "/todos?page_size=200", { token: user.token }), before);
    });
  }

  test("nesting within the limit is read as before", async () => {
    const filters = { groups: { include: [["a", ["b", { c: JSON.parse(nested(10, "object")) }]]] } };
    const saved = await expectOk(server, "PATCH", "/me/task-board-settings", { token: user.token, body: { filters } });
    assert.deepEqual(saved.filters, filters);
  });

  test("brackets inside strings do not count as nesting", async () => {
    const answer = await expectOk(server, "POST", "/events", {
      token: user.token,
      body: { event_name: "page_view", text: "[".repeat(1_000) + '\\"{'.repeat(100) },
    });
    assert.ok(answer.session_id);
  });
});

describe("days and occurrence windows are asked for near now", () => {
  const { server, users: [user] } = useService();
  let repeating: any;
  before(async () => {
    repeating = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "每日", start_at: server.clock.now - 30 * DAY, repeat_rule: { repeat_type: "daily" } },
    });
  });

  const far: Array<[string, (now: number) => string]> = [
    ["a day in 1970", () => "/todos/today?date=0"],
    ["a day thirty years on", (now) => `/todos/today?date=${now + 30 * 366 * DAY}`],
    ["occurrences in 1970", () => `/todos/{id}/repeat-occurrences?start_at=0&end_at=${30 * DAY}`],
    ["occurrences a century on", (now) => `/todos/{id}/repeat-occurrences?start_at=${now + 100 * 366 * DAY}`],
  ];
  for (const [name, route] of far) {
    test(`${name} is refused with INVALID_REQUEST, not answered empty`, async () => {
      const answer = await call(server, "GET", route(server.clock.now).replace("{id}", repeating.id), { token: user.token });
      assert.equal(answer.status, 400, answer.msg);
      assert.match(answer.msg, /^INVALID_REQUEST/);
    });
  }

  test("a day next year and a window a year back are answered", async () => {
    const nextYear = await expectOk(server, "GET", `/todos/today?date=${server.clock.now + 366 * DAY}`, { token: user.token });
    assert.equal(nextYear.items.filter((item: any) => item.template_todo_id === repeating.id).length, 1);
    const back = server.clock.now - 300 * DAY;
    const window = await expectOk(server, "GET", `/todos/${repeating.id}/repeat-occurrences?start_at=${back}&end_at=${back + 365 * DAY}`, {
      token: user.token,
    });
    // Thirty days before now and sixty-five after.
    assert.equal(window.items.length, 95);
  });
});

describe("weekly rules started in 1970", () => {
  const { server, users: [user] } = useService();
  const weekdayOf = new Map<string, number>();
  before(async () => {
    for (let index = 0; index < 50; index++) {
      // Mondays to Sundays of the first week of 1970, at 09:00 in Shanghai, one weekday each.
      const day = dayNumber(1970, 1, 5 + (index % 7));
      const todo = await expectOk(server, "POST", "/todos", {
        token: user.token,
        body: {
          name: `周例会 ${index}`,
          start_at: instantOf(day, 9, 0, 0, SHANGHAI),
          due_at: instantOf(day, 10, 0, 0, SHANGHAI),
          repeat_rule: { repeat_type: "weekly", repeat_rule: { weekdays: [isoWeekday(day)] } },
        },
      });
      weekdayOf.set(todo.id, isoWeekday(day));
    }
  });

  test("each day of this week lists the rules of its weekday, while /health keeps answering", async () => {
    const today = localDay(server.clock.now, SHANGHAI);
    const monday = today - (isoWeekday(today) - 1);
    const days = Array.from({ length: 7 }, (_, offset) => monday + offset);
    const [answers, health] = await Promise.all([
      Promise.all(days.map((day) => expectOk(server, "GET", `/todos/today?date=${instantOf(day, 0, 0, 0, SHANGHAI)}`, { token: user.token }))),
      expectOk(server, "GET", "/health"),
    ]);
    assert.equal(health.status, "ok");
    days.forEach((day, offset) => {
      const items = answers[offset].items.filter((item: any) => item.is_repeat_occurrence);
      const expected = [...weekdayOf].filter(([, weekday]) => weekday === isoWeekday(day)).map(([id]) => id);
      assert.deepEqual(items.map((item: any) => item.template_todo_id).sort(), expected.sort());
      for (const item of items) assert.equal(item.occurrence_at, instantOf(day, 9, 0, 0, SHANGHAI));
    });
  });

  test("the list's next occurrences fall within the coming week", async () => {
    const list = await expectOk(server, "GET", "/todos?page_size=50", { token: user.token });
    for (const todo of list.items) {
      const next = todo.next_repeat_occurrence.occurrence_at;
      assert.ok(next >= server.clock.now - DAY && next < server.clock.now + 7 * DAY, `${todo.name}: ${next}`);
    }
  });
});
