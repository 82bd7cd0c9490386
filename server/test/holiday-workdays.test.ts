import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { isOfficialWorkday, knownScheduleYears, scheduleKnownFor } from "../src/calendar/chinese-days.js";
import { occurrencesBetween, type RepeatSchedule } from "../src/todos/repeat/occurrences.js";
import { normaliseRepeatRule } from "../src/todos/repeat/rule.js";
import { dayNumber, instantOf, wallClock } from "../src/todos/repeat/zoned-time.js";
import { expectOk, call, signIn, startServer, type TestServer, type TestUser } from "./helpers/server.js";

const SHANGHAI = "Asia/Shanghai";

function at(date: string, time = "09:00", zone = SHANGHAI): number {
  const [year, month, day] = date.split("-").map(Number);
  const [hour, minute] = time.split(":").map(Number);
  return instantOf(dayNumber(year, month, day), hour, minute, 0, zone);
}

function dateOf(seconds: number, zone = SHANGHAI): string {
  const c = wallClock(seconds, zone);
  return `${c.year}-${String(c.month).padStart(2, "0")}-${String(c.day).padStart(2, "0")}`;
}

const WORKDAYS = { repeat_type: "weekly", repeat_rule: { interval: 1, weekdays: [1, 2, 3, 4, 5], ends: { type: "never" } } };
const ADJUSTED = { repeat_type: "weekly", repeat_rule: { ...WORKDAYS.repeat_rule, holiday_adjusted: true } };

function daysBetween(rule: unknown, anchor: string, from: string, to: string, zone = SHANGHAI): string[] {
  const schedule: RepeatSchedule = { rule: normaliseRepeatRule(rule), anchor: at(anchor, "09:00", zone), zone };
  return occurrencesBetween(schedule, at(from, "00:00", zone), at(to, "00:00", zone)).map((time) => dateOf(time, zone));
}

// The 2026 Mid-Autumn and National Day holidays: 09-25..27 and 10-01..07 off, Sunday 09-20 and
// Saturday 10-10 worked.
const NATIONAL_DAY_2026_WORKDAYS = [
  "2026-09-18", "2026-09-20", "2026-09-21", "2026-09-22", "2026-09-23", "2026-09-24",
  "2026-09-28", "2026-09-29", "2026-09-30", "2026-10-08", "2026-10-09", "2026-10-10", "2026-10-12",
];
const MONDAY_TO_FRIDAY_2026_AUTUMN = [
  "2026-09-18", "2026-09-21", "2026-09-22", "2026-09-23", "2026-09-24", "2026-09-25",
  "2026-09-28", "2026-09-29", "2026-09-30", "2026-10-01", "2026-10-02", "2026-10-05", "2026-10-06", "2026-10-07",
  "2026-10-08", "2026-10-09", "2026-10-12",
];

describe("the official workday schedule", () => {
  const cases: Array<[string, number, number, number, number, boolean]> = [
    ["National Day 2026", 2026, 10, 1, 4, false],
    ["a make-up Saturday after National Day 2026", 2026, 10, 10, 6, true],
    ["a make-up Saturday before Spring Festival 2026", 2026, 2, 14, 6, true],
    ["a make-up Saturday after Spring Festival 2026", 2026, 2, 28, 6, true],
    ["a Monday of the Spring Festival break 2026", 2026, 2, 23, 1, false],
    ["a make-up Sunday before Spring Festival 2025", 2025, 1, 26, 7, true],
    ["National Day 2025 on a Wednesday", 2025, 10, 1, 3, false],
    ["a plain Tuesday", 2026, 3, 10, 2, true],
    ["a plain Sunday", 2026, 3, 8, 7, false],
    ["a weekday of an unpublished year", 2099, 10, 1, 4, true],
    ["a weekend day of an unpublished year", 2099, 10, 3, 6, false],
  ];
  for (const [name, year, month, day, weekday, workday] of cases) {
    test(name, () => assert.equal(isOfficialWorkday(year, month, day, weekday), workday));
  }

  test("knows the published years up to 2026 and none beyond", () => {
    assert.equal(scheduleKnownFor(2026), true);
    assert.equal(scheduleKnownFor(2099), false);
    assert.equal(knownScheduleYears(2026)?.last, 2026);
    assert.ok((knownScheduleYears(2026)?.first ?? 9999) <= 2025);
  });
});

describe("holiday-adjusted workday occurrences", () => {
  const occurrenceCases: Array<[string, unknown, string, string, string, string[]]> = [
    ["National Day week 2026 follows the schedule", ADJUSTED, "2026-09-14", "2026-09-18", "2026-10-13", NATIONAL_DAY_2026_WORKDAYS],
    ["the same rule without the field stays Monday to Friday", WORKDAYS, "2026-09-14", "2026-09-18", "2026-10-13", MONDAY_TO_FRIDAY_2026_AUTUMN],
    ["Spring Festival 2026: both make-up Saturdays, a week with no workday", ADJUSTED, "2026-02-09", "2026-02-13", "2026-03-03",
      ["2026-02-13", "2026-02-14", "2026-02-24", "2026-02-25", "2026-02-26", "2026-02-27", "2026-02-28", "2026-03-02"]],
    ["an unpublished year falls back to Monday to Friday", ADJUSTED, "2099-09-28", "2099-09-30", "2099-10-06",
      ["2099-09-30", "2099-10-01", "2099-10-02", "2099-10-05"]],
  ];
  for (const [name, rule, anchor, from, to, expected] of occurrenceCases) {
    test(name, () => assert.deepEqual(daysBetween(rule, anchor, from, to), expected));
  }

  test("the days are the owner's calendar days, whatever the zone", () => {
    assert.deepEqual(daysBetween(ADJUSTED, "2026-09-28", "2026-09-30", "2026-10-11", "America/New_York"), [
      "2026-09-30", "2026-10-08", "2026-10-09", "2026-10-10",
    ]);
  });

  test("the field is kept only on a weekly Monday-to-Friday rule", () => {
    assert.equal(normaliseRepeatRule(ADJUSTED).repeat_rule.holiday_adjusted, true);
    assert.equal("holiday_adjusted" in normaliseRepeatRule(WORKDAYS).repeat_rule, false);
    const weekly = { repeat_type: "weekly", repeat_rule: { weekdays: [1, 3], holiday_adjusted: true } };
    assert.equal("holiday_adjusted" in normaliseRepeatRule(weekly).repeat_rule, false);
    const daily = { repeat_type: "daily", repeat_rule: { holiday_adjusted: true } };
    assert.equal("holiday_adjusted" in normaliseRepeatRule(daily).repeat_rule, false);
  });
});

describe("holiday-adjusted workdays over HTTP", () => {
  let server: TestServer;
  let user: TestUser;
  let todo: { id: string; repeat_rule: { repeat_type: string; repeat_rule: Record<string, unknown> } };
  before(async () => {
    server = await startServer({ now: at("2026-09-15", "08:00") });
    user = await signIn(server);
    todo = await expectOk(server, "POST", "/todos", {
      token: user.token,
      body: { name: "站会", start_at: at("2026-09-14", "09:30"), due_at: at("2026-09-14", "10:00"), repeat_rule: ADJUSTED },
    });
  });
  after(() => server.close());

  test("the rule is stored with the field and stays a weekly rule", () => {
    assert.equal(todo.repeat_rule.repeat_type, "weekly");
    assert.deepEqual(todo.repeat_rule.repeat_rule.weekdays, [1, 2, 3, 4, 5]);
    assert.equal(todo.repeat_rule.repeat_rule.holiday_adjusted, true);
  });

  test("each day's list holds an occurrence exactly on the official workdays", async () => {
    const days: string[] = [];
    for (let day = at("2026-09-18", "00:00"); day < at("2026-10-13", "00:00"); day += 86_400) {
      const answer = await call(server, "GET", `/todos/today?date=${day}`, { token: user.token });
      assert.equal(answer.status, 200);
      const items = answer.data.items as Array<{ template_todo_id?: string; occurrence_at?: number }>;
      const occurrence = items.find((item) => item.template_todo_id === todo.id);
      if (occurrence) {
        assert.equal(occurrence.occurrence_at, day + 9.5 * 3600);
        days.push(dateOf(day));
      }
    }
    assert.deepEqual(days, NATIONAL_DAY_2026_WORKDAYS);
  });
});
