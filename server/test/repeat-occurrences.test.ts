import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { isOccurrence, nextOccurrence, occurrencesBetween, occurrenceTimes, type RepeatSchedule } from "../src/todos/repeat/occurrences.js";
import { normaliseRepeatRule } from "../src/todos/repeat/rule.js";
import { dayNumber, instantOf, wallClock } from "../src/todos/repeat/zoned-time.js";

const SHANGHAI = "Asia/Shanghai";

function at(text: string, zone = SHANGHAI): number {
  const [date, time = "09:00"] = text.split(" ");
  const [year, month, day] = date.split("-").map(Number);
  const [hour, minute] = time.split(":").map(Number);
  return instantOf(dayNumber(year, month, day), hour, minute, 0, zone);
}

function show(seconds: number, zone = SHANGHAI): string {
  const c = wallClock(seconds, zone);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${c.year}-${two(c.month)}-${two(c.day)} ${two(c.hour)}:${two(c.minute)}`;
}

function first(count: number, rule: unknown, anchor: string, zone = SHANGHAI): string[] {
  const schedule: RepeatSchedule = { rule: normaliseRepeatRule(rule), anchor: at(anchor, zone), zone };
  const found: string[] = [];
  for (const time of occurrenceTimes(schedule)) {
    found.push(show(time, zone));
    if (found.length === count) break;
  }
  return found;
}

const cases: Array<[string, unknown, string, number, string[]]> = [
  ["daily across a month end", { repeat_type: "daily" }, "2026-01-30 09:00", 4,
    ["2026-01-30 09:00", "2026-01-31 09:00", "2026-02-01 09:00", "2026-02-02 09:00"]],
  ["every third day, three times", { repeat_type: "custom", repeat_rule: { unit: "day", interval: 3, ends: { type: "count", count: 3 } } }, "2026-01-01 08:15", 10,
    ["2026-01-01 08:15", "2026-01-04 08:15", "2026-01-07 08:15"]],
  ["weekly on Monday and Wednesday from a Thursday", { repeat_type: "weekly", repeat_rule: { weekdays: [1, 3] } }, "2026-01-01 09:30", 4,
    ["2026-01-05 09:30", "2026-01-07 09:30", "2026-01-12 09:30", "2026-01-14 09:30"]],
  ["every second week on Friday", { repeat_type: "weekly", repeat_rule: { interval: 2, weekdays: [5] } }, "2026-01-05 10:00", 3,
    ["2026-01-09 10:00", "2026-01-23 10:00", "2026-02-06 10:00"]],
  ["weekly without weekdays keeps the start's weekday", { repeat_type: "weekly" }, "2026-01-07 09:00", 2,
    ["2026-01-07 09:00", "2026-01-14 09:00"]],
  ["workdays skip the weekend", { repeat_type: "workday" }, "2026-01-02 09:00", 4,
    ["2026-01-02 09:00", "2026-01-05 09:00", "2026-01-06 09:00", "2026-01-07 09:00"]],
  ["weekdays as the page's text with Sunday as 0", { repeat_type: "custom", repeat_rule: { unit: "week", weekdays: ["0", "6"] } }, "2026-01-01 09:00", 3,
    ["2026-01-03 09:00", "2026-01-04 09:00", "2026-01-10 09:00"]],
  ["monthly on the 31st falls on the last day of short months", { repeat_type: "monthly", repeat_rule: { month_days: [31] } }, "2026-01-31 09:00", 5,
    ["2026-01-31 09:00", "2026-02-28 09:00", "2026-03-31 09:00", "2026-04-30 09:00", "2026-05-31 09:00"]],
  ["monthly on the 30th reaches February 29 in a leap year", { repeat_type: "monthly", repeat_rule: { month_days: [30] } }, "2028-01-30 09:00", 2,
    ["2028-01-30 09:00", "2028-02-29 09:00"]],
  ["monthly on the 15th from a later day starts next month", { repeat_type: "monthly", repeat_rule: { month_days: [15] } }, "2026-01-20 09:00", 2,
    ["2026-02-15 09:00", "2026-03-15 09:00"]],
  ["every second month on the 1st and 15th", { repeat_type: "monthly", repeat_rule: { interval: 2, month_days: [15, 1] } }, "2026-01-01 09:00", 4,
    ["2026-01-01 09:00", "2026-01-15 09:00", "2026-03-01 09:00", "2026-03-15 09:00"]],
  ["the page's month_date form", { repeat_type: "custom", repeat_rule: { unit: "month", month_mode: "date", month_date: 31 } }, "2026-03-31 09:00", 2,
    ["2026-03-31 09:00", "2026-04-30 09:00"]],
  ["the second Tuesday of each month", { repeat_type: "custom", repeat_rule: { unit: "month", month_mode: "weekday", month_ordinal: "2", month_weekday: 2 } }, "2026-01-01 09:00", 3,
    ["2026-01-13 09:00", "2026-02-10 09:00", "2026-03-10 09:00"]],
  ["the fourth Thursday as text", { repeat_type: "custom", repeat_rule: { unit: "month", month_mode: "weekday", month_ordinal: "4", month_weekday: "4" } }, "2026-11-01 09:00", 2,
    ["2026-11-26 09:00", "2026-12-24 09:00"]],
  ["the last Friday of each month", { repeat_type: "custom", repeat_rule: { unit: "month", month_mode: "weekday", month_ordinal: "last", month_weekday: 5 } }, "2026-01-01 18:00", 3,
    ["2026-01-30 18:00", "2026-02-27 18:00", "2026-03-27 18:00"]],
  ["the last Sunday with Sunday as 0", { repeat_type: "custom", repeat_rule: { unit: "month", month_mode: "weekday", month_ordinal: "last", month_weekday: 0 } }, "2026-02-01 09:00", 2,
    ["2026-02-22 09:00", "2026-03-29 09:00"]],
  ["yearly on February 29 falls on the 28th in common years", { repeat_type: "yearly", repeat_rule: { year_month: 2, year_day: 29 } }, "2028-02-29 09:00", 5,
    ["2028-02-29 09:00", "2029-02-28 09:00", "2030-02-28 09:00", "2031-02-28 09:00", "2032-02-29 09:00"]],
  ["yearly on June 1 from January", { repeat_type: "yearly", repeat_rule: { months: [6], month_days: [1] } }, "2026-01-10 09:00", 2,
    ["2026-06-01 09:00", "2027-06-01 09:00"]],
  ["every two years as a custom rule", { repeat_type: "custom", repeat_rule: { unit: "year", interval: 2, year_month: 3, year_date: 5 } }, "2026-03-05 07:00", 2,
    ["2026-03-05 07:00", "2028-03-05 07:00"]],
  ["the page's complete custom form, weekly on Monday and Wednesday",
    { repeat_type: "custom", repeat_rule: { interval: 1, unit: "week", weekdays: ["1", "3"], month_mode: "date", month_date: 1, month_ordinal: "1",
      month_weekday: "1", year_month: 6, year_date: 15, end_mode: "count", end_date: "2026-06-01", end_count: 3, ends: { type: "count", count: 3 } } },
    "2026-01-05 09:00", 10, ["2026-01-05 09:00", "2026-01-07 09:00", "2026-01-12 09:00"]],
  ["until the end of a day includes that day", { repeat_type: "daily", repeat_rule: { ends: { type: "until", until_at: at("2026-01-03 23:59") } } }, "2026-01-01 09:00", 10,
    ["2026-01-01 09:00", "2026-01-02 09:00", "2026-01-03 09:00"]],
  ["until exactly an occurrence includes it", { repeat_type: "daily", repeat_rule: { ends: { type: "until", until_at: at("2026-01-02 09:00") } } }, "2026-01-01 09:00", 10,
    ["2026-01-01 09:00", "2026-01-02 09:00"]],
  ["a count counts from the first occurrence, not from the start", { repeat_type: "weekly", repeat_rule: { weekdays: [1], ends: { type: "count", count: 2 } } }, "2026-01-01 09:00", 10,
    ["2026-01-05 09:00", "2026-01-12 09:00"]],
];

describe("occurrences of repeat rules", () => {
  for (const [name, rule, anchor, count, expected] of cases) {
    test(name, () => assert.deepEqual(first(count, rule, anchor), expected));
  }

  test("the wall-clock time holds across a daylight-saving change", () => {
    const zone = "America/New_York";
    assert.deepEqual(first(3, { repeat_type: "daily" }, "2026-03-07 09:00", zone), [
      "2026-03-07 09:00",
      "2026-03-08 09:00",
      "2026-03-09 09:00",
    ]);
    const [saturday, sunday] = [...occurrenceTimes({ rule: normaliseRepeatRule({ repeat_type: "daily" }), anchor: at("2026-03-07 09:00", zone), zone })].slice(0, 2);
    assert.equal(sunday - saturday, 23 * 3600);
  });

  test("the same rule gives other instants in another time zone", () => {
    const rule = normaliseRepeatRule({ repeat_type: "daily" });
    const anchor = at("2026-01-01 09:00");
    const [shanghai] = occurrencesBetween({ rule, anchor, zone: SHANGHAI }, anchor, anchor + 86_400);
    assert.equal(shanghai, anchor);
    assert.equal(show(anchor, "Europe/London"), "2026-01-01 01:00");
  });
});

describe("finding occurrences", () => {
  const schedule: RepeatSchedule = {
    rule: normaliseRepeatRule({ repeat_type: "daily", repeat_rule: { ends: { type: "count", count: 5 } } }),
    anchor: at("2026-01-01 09:00"),
    zone: SHANGHAI,
  };

  test("occurrences in a window are half-open", () => {
    assert.deepEqual(
      occurrencesBetween(schedule, at("2026-01-02 09:00"), at("2026-01-04 09:00")).map((time) => show(time)),
      ["2026-01-02 09:00", "2026-01-03 09:00"],
    );
  });

  test("only times the rule produces are occurrences", () => {
    const table: Array<[string, boolean]> = [
      ["2026-01-01 09:00", true],
      ["2026-01-05 09:00", true],
      ["2026-01-06 09:00", false],
      ["2026-01-02 09:01", false],
      ["2025-12-31 09:00", false],
    ];
    for (const [time, expected] of table) assert.equal(isOccurrence(schedule, at(time)), expected, time);
  });

  test("the next occurrence skips completed ones and ends with the rule", () => {
    const done = new Set([at("2026-01-03 09:00")]);
    const next = (from: string) => {
      const found = nextOccurrence(schedule, at(from), (time) => done.has(time));
      return found === null ? null : show(found);
    };
    assert.equal(next("2026-01-02 09:00"), "2026-01-02 09:00");
    assert.equal(next("2026-01-02 09:01"), "2026-01-04 09:00");
    assert.equal(next("2026-01-06 00:00"), null);
  });

  test("a rule that started long ago still answers quickly", () => {
    const old: RepeatSchedule = { rule: normaliseRepeatRule({ repeat_type: "daily" }), anchor: at("1990-01-01 09:00"), zone: SHANGHAI };
    assert.equal(show(nextOccurrence(old, at("2026-05-05 10:00"))!), "2026-05-06 09:00");
  });
});

describe("reading repeat rules", () => {
  test("the stored form fills every field", () => {
    assert.deepEqual(normaliseRepeatRule({ repeat_type: "monthly", repeat_rule: { interval: 1, month_days: [15] } }), {
      repeat_type: "monthly",
      repeat_rule: {
        interval: 1,
        unit: "month",
        weekdays: [],
        month_days: [15],
        months: [],
        year_month: null,
        year_day: 15,
        month_mode: "date",
        month_ordinal: null,
        month_weekday: null,
        ends: { type: "never", count: null, until_at: null },
      },
    });
  });

  const refused: Array<[string, unknown]> = [
    ["no repeat type", { repeat_rule: {} }],
    ["an unknown repeat type", { repeat_type: "hourly" }],
    ["a zero interval", { repeat_type: "daily", repeat_rule: { interval: 0 } }],
    ["a fractional interval", { repeat_type: "daily", repeat_rule: { interval: 1.5 } }],
    ["weekday 8", { repeat_type: "weekly", repeat_rule: { weekdays: [8] } }],
    ["month day 32", { repeat_type: "monthly", repeat_rule: { month_days: [32] } }],
    ["ordinal 5", { repeat_type: "custom", repeat_rule: { unit: "month", month_mode: "weekday", month_ordinal: "5" } }],
    ["an unknown unit", { repeat_type: "custom", repeat_rule: { unit: "hour" } }],
    ["a count end without a count", { repeat_type: "daily", repeat_rule: { ends: { type: "count" } } }],
    ["an unknown end", { repeat_type: "daily", repeat_rule: { ends: { type: "sometimes" } } }],
    ["a list", [1]],
  ];
  for (const [name, rule] of refused) {
    test(`refuses ${name}`, () => assert.throws(() => normaliseRepeatRule(rule), /INVALID_REPEAT_RULE/));
  }
});

describe("occurrences far from the rule's start", () => {
  // Each window lies more periods after its 1970 start than a walk from the start could take.
  const cases: Array<[string, unknown, string, string, string[]]> = [
    ["daily", { repeat_type: "daily" }, "1970-01-01 09:00", "2600-03-01 00:00", ["2600-03-01 09:00", "2600-03-02 09:00", "2600-03-03 09:00"]],
    ["every third day", { repeat_type: "custom", repeat_rule: { unit: "day", interval: 3 } }, "1970-01-01 09:00", "2600-03-01 00:00",
      ["2600-03-02 09:00", "2600-03-05 09:00"]],
    ["weekly on Monday and Friday", { repeat_type: "weekly", repeat_rule: { weekdays: [1, 5] } }, "1970-01-05 08:00", "4000-01-01 00:00",
      ["4000-01-03 08:00", "4000-01-07 08:00"]],
    ["every second week on Sunday", { repeat_type: "weekly", repeat_rule: { interval: 2, weekdays: [7] } }, "1970-01-04 08:00", "4000-01-01 00:00",
      ["4000-01-02 08:00"]],
    ["monthly on the 31st", { repeat_type: "monthly", repeat_rule: { month_days: [31] } }, "1970-01-31 07:00", "10000-02-25 00:00",
      ["10000-02-29 07:00"]],
    ["the last Friday of every third month", { repeat_type: "custom", repeat_rule: { unit: "month", interval: 3, month_mode: "weekday", month_ordinal: "last", month_weekday: 5 } },
      "1970-01-01 18:00", "10000-01-25 00:00", ["10000-01-28 18:00"]],
    ["yearly on February 29", { repeat_type: "yearly", repeat_rule: { year_month: 2, year_day: 29 } }, "1972-02-29 09:00", "10000-02-25 00:00",
      ["10000-02-29 09:00"]],
  ];
  for (const [name, rule, start, from, expected] of cases) {
    test(`${name} from ${start.slice(0, 4)} answers a week in ${from.slice(0, from.indexOf("-"))}`, () => {
      const schedule: RepeatSchedule = { rule: normaliseRepeatRule(rule), anchor: at(start), zone: SHANGHAI };
      const window = [at(from), at(from) + 7 * 86_400] as const;
      const found = occurrencesBetween(schedule, ...window).map((time) => show(time));
      assert.deepEqual(found.slice(0, expected.length), expected);
      assert.equal(show(nextOccurrence(schedule, window[0])!), expected[0]);
      assert.equal(isOccurrence(schedule, at(expected[0])), true);
    });
  }

  test("an until end long past answers nothing at once", () => {
    const rule = normaliseRepeatRule({ repeat_type: "daily", repeat_rule: { ends: { type: "until", until_at: at("1980-01-01 00:00") } } });
    const schedule: RepeatSchedule = { rule, anchor: at("1970-01-01 09:00"), zone: SHANGHAI };
    assert.deepEqual(occurrencesBetween(schedule, at("2600-01-01 00:00"), at("2600-01-08 00:00")), []);
    assert.equal(nextOccurrence(schedule, at("2600-01-01 00:00")), null);
  });
});
