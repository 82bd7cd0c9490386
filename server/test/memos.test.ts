import assert from "node:assert/strict";
import { before, describe, test } from "node:test";
import { call, expectOk, signIn } from "./helpers/server.js";
import { useService } from "./helpers/service.js";

describe("memos", () => {
  const { server, users: [user] } = useService();
  const created: Record<string, any> = {};
  before(async () => {
    const memos: Array<[string, string, string, string]> = [
      ["会议要点", "明天开会的要点", "manual", "manual"],
      ["AI 摘录", "来自对话 100% 完成", "ai", "ai"],
      ["企微消息", "客户回访", "企业微信", "wecom"],
      ["Under_score", "snake_case note", "manual", "manual"],
    ];
    for (const [title, content, source, sourceKey] of memos) {
      created[title] = await expectOk(server, "POST", "/memos", { token: user.token, body: { title, content, source, source_key: sourceKey } });
      server.clock.advance(100);
    }
  });

  const titles = async (query: string) =>
    (await expectOk(server, "GET", `/memos?${query}`, { token: user.token })).items.map((memo: any) => memo.title);

  test("a created memo is returned with its fields", () => {
    const memo = created["企微消息"];
    assert.match(memo.id, /^[0-9a-f-]{36}$/);
    assert.equal(memo.source, "企业微信");
    assert.equal(memo.source_key, "wecom");
    assert.equal(memo.deleted_at, null);
  });

  const filters: Array<[string, string, string[]]> = [
    ["newest first by default", "", ["Under_score", "企微消息", "AI 摘录", "会议要点"]],
    ["oldest first", "sort=created_asc", ["会议要点", "AI 摘录", "企微消息", "Under_score"]],
    ["text in the content", "q=" + encodeURIComponent("要点"), ["会议要点"]],
    ["text in any case", "q=UNDER", ["Under_score"]],
    ["a percent sign literally", "q=" + encodeURIComponent("100%"), ["AI 摘录"]],
    ["an underscore literally", "q=" + encodeURIComponent("e_c"), ["Under_score"]],
    ["a blank search", "q=" + encodeURIComponent("  "), ["Under_score", "企微消息", "AI 摘录", "会议要点"]],
    ["a source key", "source=wecom", ["企微消息"]],
    ["all sources", "source=all&sort=created_asc", ["会议要点", "AI 摘录", "企微消息", "Under_score"]],
  ];
  for (const [name, query, expected] of filters) {
    test(`the list filters by ${name}`, async () => assert.deepEqual(await titles(query), expected));
  }

  test("the time range is half-open and paging reports the total", async () => {
    const start = created["AI 摘录"].created_at;
    const end = created["Under_score"].created_at;
    assert.deepEqual(await titles(`start_at=${start}&end_at=${end}`), ["企微消息", "AI 摘录"]);
    assert.deepEqual(await titles(`end_at=${start}`), ["会议要点"]);
    const page = await expectOk(server, "GET", "/memos?page=2&page_size=3", { token: user.token });
    assert.equal(page.total, 4);
    assert.equal(page.items.length, 1);
    assert.equal(page.has_next, false);
  });

  test("renaming keeps the content; deletion is soft", async () => {
    const memo = created["会议要点"];
    const renamed = await expectOk(server, "PATCH", `/memos/${memo.id}`, { token: user.token, body: { title: "  周会要点 " } });
    assert.equal(renamed.title, "周会要点");
    assert.equal(renamed.content, memo.content);
    const deleted = await expectOk(server, "DELETE", `/memos/${memo.id}`, { token: user.token });
    assert.equal(deleted.deleted_at, server.clock.now);
    assert.ok(!(await titles("")).includes("周会要点"));
    const row = await server.ctx.db.selectFrom("memos").select("deleted_at").where("id", "=", memo.id).executeTakeFirst();
    assert.equal(row?.deleted_at, server.clock.now);
    assert.equal((await call(server, "PATCH", `/memos/${memo.id}`, { token: user.token, body: { title: "x" } })).status, 404);
  });

  test("another user can neither list, rename nor delete the memos", async () => {
    const stranger = await signIn(server);
    assert.deepEqual((await expectOk(server, "GET", "/memos", { token: stranger.token })).items, []);
    const memo = created["AI 摘录"];
    for (const [method, body] of [["PATCH", { title: "偷" }], ["DELETE", undefined]] as const) {
      const answer = await call(server, method, `/memos/${memo.id}`, { token: stranger.token, body });
      assert.equal(answer.status, 404);
    }
    assert.ok((await titles("")).includes("AI 摘录"));
  });

  const malformed: Array<[string, string, unknown]> = [
    ["no title", "POST", { content: "x" }],
    ["a blank title", "POST", { title: "   " }],
    ["an unknown source key", "POST", { title: "x", source_key: "fax" }],
    ["numeric content", "POST", { title: "x", content: 5 }],
  ];
  for (const [name, method, body] of malformed) {
    test(`creating a memo with ${name} is refused`, async () => {
      const answer = await call(server, method, "/memos", { token: user.token, body });
      assert.equal(answer.status, 400);
      assert.match(answer.msg, /^INVALID_REQUEST/);
    });
  }

  test("unknown list parameters are refused", async () => {
    for (const query of ["source=fax", "sort=title", "start_at=yesterday"]) {
      assert.equal((await call(server, "GET", `/memos?${query}`, { token: user.token })).status, 400, query);
    }
  });
});

describe("analytics and trace sinks", () => {
  const { server, users: [user] } = useService();

  test("an event without a session gets a new analytics session id, one with a session keeps it", async () => {
    const first = await expectOk(server, "POST", "/events", { body: { event_name: "app_open", session_id: "", properties: { a: 1 } } });
    assert.match(first.session_id, /^as_/);
    const second = await expectOk(server, "POST", "/events", { body: { event_name: "page_view", session_id: first.session_id } });
    assert.equal(second.session_id, first.session_id);
    const rows = await server.ctx.db.selectFrom("analytics_events").selectAll().where("session_id", "=", first.session_id).execute();
    assert.deepEqual(rows.map((row) => row.event_name).sort(), ["app_open", "page_view"]);
    assert.deepEqual(JSON.parse(rows.find((row) => row.event_name === "app_open")!.payload).properties, { a: 1 });
  });

  test("only the session token names the user of an event", async () => {
    const claimed = await expectOk(server, "POST", "/events", { body: { event_name: "x_claimed", user_id: user.id } });
    const signed = await expectOk(server, "POST", "/events", { token: user.token, body: { event_name: "x_signed" } });
    const stale = await expectOk(server, "POST", "/events", { token: "stale-token", body: { event_name: "x_stale" } });
    const users = async (sessionId: string) =>
      (await server.ctx.db.selectFrom("analytics_events").select("user_id").where("session_id", "=", sessionId).execute()).map((row) => row.user_id);
    assert.deepEqual(await users(claimed.session_id), [null]);
    assert.deepEqual(await users(signed.session_id), [user.id]);
    assert.deepEqual(await users(stale.session_id), [null]);
  });

  test("an event needs a name", async () => {
    for (const body of [{}, { event_name: "" }, { event_name: 3 }, [1]]) {
      const answer = await call(server, "POST", "/events", { body });
      assert.equal(answer.status, 400, JSON.stringify(body));
    }
  });

  test("a trace report is stored and answered with its session and attempt ids", async () => {
    const body = { session_id: "trace-session-1", occurred_at: 1, user_input: { raw_text: "明天开会" }, final_status: "pending" };
    const answer = await expectOk(server, "POST", "/ai/intent-attempts", { token: user.token, body });
    assert.equal(answer.session_id, "trace-session-1");
    assert.match(answer.attempt_id, /^[0-9a-f-]{36}$/);
    const row = await server.ctx.db.selectFrom("intent_attempts").selectAll().where("id", "=", answer.attempt_id).executeTakeFirstOrThrow();
    assert.equal(row.user_id, user.id);
    assert.deepEqual(JSON.parse(row.payload), body);
    const fresh = await expectOk(server, "POST", "/ai/intent-attempts", { token: user.token, body: { final_status: "failure_sample" } });
    assert.match(fresh.session_id, /^[0-9a-f-]{36}$/);
  });

  test("trace reports need a session", async () => {
    const answer = await call(server, "POST", "/ai/intent-attempts", { body: { session_id: "s" } });
    assert.equal(answer.status, 401);
  });
});
