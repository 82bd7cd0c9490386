import assert from "node:assert/strict";
import http from "node:http";
import type { AddressInfo } from "node:net";
import { after, before, describe, test } from "node:test";
import { AGENT_OPENINGS, type AgentKey } from "../src/ai/offline/agents.js";
import { CompletionStreamWriter } from "../src/ai/sse.js";
import { offlineAnswer } from "../src/ai/offline/responder.js";
import { DEFAULT_AI_LIMITS, type AiLimitsConfig } from "../src/config.js";
import { agentMessages, chatBody, postChat, streamChat } from "./helpers/ai-stream.js";
import { signIn, startServer, type TestServer, type TestUser } from "./helpers/server.js";

const INTENT_OPENING = "你是 Quorvel 的意图识别器。你的唯一任务是判断用户这一轮输入应该进入哪条链路。";
const OVERVIEW_SENTENCE = "明天下午3点提交周报，提前30分钟提醒我";
// 2026-12-16 10:00 in UTC+8.
const WEDNESDAY = Date.UTC(2026, 11, 16, 2, 0, 0) / 1000;

function startWithLimits(limits: Partial<AiLimitsConfig>): Promise<TestServer> {
  return startServer({ now: WEDNESDAY, config: { ai: { upstream: null, limits: { ...DEFAULT_AI_LIMITS, ...limits } } } });
}

/** The envelope's code part and a Chinese detail after it, as the chat shows it. */
function assertReadableRefusal(msg: string, code: string): void {
  assert.ok(msg.startsWith(`${code}: `), msg);
  assert.match(msg.slice(code.length + 2), /[\u4e00-\u9fff]/, msg);
}

describe("chat completions: stream and refusals", () => {
  let server: TestServer;
  let user: TestUser;

  before(async () => {
    server = await startWithLimits({});
    user = await signIn(server);
  });
  after(() => server.close());

  test("the stream is a role delta, content deltas, stop, a usage chunk and [DONE]", async () => {
    const messages = agentMessages(INTENT_OPENING, OVERVIEW_SENTENCE);
    const answer = await streamChat(server, user.token, chatBody(messages), { Origin: "https://app.example.test" });
    assert.equal(answer.status, 200);
    assert.match(answer.headers.get("content-type") ?? "", /^text\/event-stream/);
    assert.equal(answer.headers.get("access-control-allow-origin"), "https://app.example.test");
    assert.equal(answer.data.at(-1), "[DONE]");
    const [first, ...rest] = answer.chunks;
    assert.equal(first.object, "chat.completion.chunk");
    assert.equal(first.choices[0].delta.role, "assistant");
    const usageChunk = rest.at(-1)!;
    const stopChunk = rest.at(-2)!;
    assert.deepEqual(usageChunk.choices, []);
    assert.equal(usageChunk.usage.total_tokens, usageChunk.usage.prompt_tokens + usageChunk.usage.completion_tokens);
    assert.ok(usageChunk.usage.prompt_tokens > 0 && usageChunk.usage.completion_tokens > 0);
    assert.equal(stopChunk.choices[0].finish_reason, "stop");
    const contentChunks = rest.slice(0, -2);
    assert.ok(contentChunks.length > 1, "the answer comes in several pieces");
    assert.ok(contentChunks.every((chunk) => chunk.choices[0].finish_reason === null && typeof chunk.choices[0].delta.content === "string"));
    assert.equal(answer.content, offlineAnswer({ messages: messages as never, temperature: 0, includeUsage: true }, WEDNESDAY));
    assert.equal(JSON.parse(answer.content).intent, "todo");
  });

  test("the same request gives the same content and usage; without include_usage no usage chunk", async () => {
    const body = chatBody(agentMessages(INTENT_OPENING, "今天天气怎么样？"));
    const [one, two] = [await streamChat(server, user.token, body), await streamChat(server, user.token, body)];
    assert.equal(one.content, two.content);
    assert.deepEqual(one.chunks.at(-1)!.usage, two.chunks.at(-1)!.usage);
    const plain = await streamChat(server, user.token, { ...body, stream_options: undefined });
    assert.equal(plain.content, one.content);
    assert.ok(plain.chunks.every((chunk) => chunk.usage === undefined && chunk.choices.length === 1));
    assert.equal(plain.data.at(-1), "[DONE]");
  });

  test("an unknown agent gets a short plain reply that says it is offline", async () => {
    const answer = await streamChat(server, user.token, chatBody([{ role: "user", content: "你好" }]));
    assert.equal(answer.status, 200);
    assert.match(answer.content, /离线/);
  });

  test("refusals before the stream are envelopes with a code and a Chinese detail", async () => {
    const valid = chatBody([{ role: "user", content: "你好" }]);
    const cases: Array<[string, string | undefined, unknown, number, string, string?]> = [
      ["no token", undefined, valid, 401, "UNAUTHORIZED"],
      ["unknown token", "not-a-session", valid, 401, "INVALID_SESSION"],
      ["no messages", user.token, { ...valid, messages: [] }, 400, "INVALID_REQUEST"],
      ["65 messages", user.token, { ...valid, messages: Array.from({ length: 65 }, () => ({ role: "user", content: "x" })) }, 400, "INVALID_REQUEST"],
      ["unknown role", user.token, { ...valid, messages: [{ role: "tool", content: "x" }] }, 400, "INVALID_REQUEST"],
      ["content not text", user.token, { ...valid, messages: [{ role: "user", content: ["x"] }] }, 400, "INVALID_REQUEST"],
      ["temperature above 2", user.token, { ...valid, temperature: 2.5 }, 400, "INVALID_REQUEST"],
      ["temperature as text", user.token, { ...valid, temperature: "0" }, 400, "INVALID_REQUEST"],
      ["not streamed", user.token, { ...valid, stream: false }, 400, "INVALID_REQUEST"],
      ["not JSON", user.token, "{messages:", 400, "INVALID_REQUEST"],
      ["an array body", user.token, [valid], 400, "INVALID_REQUEST"],
      ["over 1 MiB", user.token, chatBody([{ role: "user", content: "长".repeat(400_000) }]), 413, "PAYLOAD_TOO_LARGE"],
      ["plain text", user.token, "你好", 400, "INVALID_REQUEST", "text/plain"],
      ["another media type", user.token, "<chat/>", 415, "UNSUPPORTED_MEDIA_TYPE", "application/xml"],
    ];
    for (const [name, token, body, status, code, type] of cases) {
      const response = await postChat(server, token, body, type ? { "Content-Type": type } : {});
      const envelope = (await response.json()) as { code: number; msg: string; data: null };
      assert.equal(response.status, status, name);
      assert.equal(envelope.code, status, name);
      assertReadableRefusal(envelope.msg, code);
    }
  });

  test("a call leaves one log record with user, agent, model, duration, usage and outcome, and no contents", async () => {
    const before = server.logLines.length;
    await streamChat(server, user.token, chatBody(agentMessages(INTENT_OPENING, "机密的输入内容")));
    for (let wait = 0; wait < 50 && !server.logLines.slice(before).some((line) => line.includes('"aiCall"')); wait++) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const records = server.logLines
      .slice(before)
      .map((line) => JSON.parse(line) as { aiCall?: Record<string, any> })
      .filter((line) => line.aiCall);
    assert.equal(records.length, 1);
    const [{ aiCall }] = records;
    assert.equal(aiCall!.user, user.id);
    assert.equal(aiCall!.agent, "intent");
    assert.equal(aiCall!.model, "quorvel-offline");
    assert.equal(aiCall!.outcome, "ok");
    assert.equal(typeof aiCall!.durationMs, "number");
    assert.ok(aiCall!.usage.total_tokens > 0);
    assert.ok(!server.logLines.slice(before).some((line) => line.includes("机密的输入内容") || line.includes(user.token)));
  });
});

describe("chat completions: limits kept in the database", () => {
  test("a user's concurrent calls are capped; a slot left by a dead process is taken over once it expires", async () => {
    const server = await startWithLimits({ maxConcurrentCalls: 1 });
    try {
      const user = await signIn(server);
      const body = chatBody([{ role: "user", content: "你好" }]);
      // Another service process holds the user's only slot.
      await server.ctx.db
        .withTables<{ ai_call_slots: { user_id: string; slot: number; lease: string; started_at: number; expires_at: number } }>()
        .insertInto("ai_call_slots")
        .values({ user_id: user.id, slot: 0, lease: "other-process", started_at: server.clock.now, expires_at: server.clock.now + 600 })
        .execute();
      const refused = await postChat(server, user.token, body);
      assert.equal(refused.status, 429);
      assertReadableRefusal(((await refused.json()) as { msg: string }).msg, "RISK_LIMITED");
      const other = await signIn(server);
      assert.equal((await streamChat(server, other.token, body)).status, 200, "other users are not held up");
      server.clock.advance(601);
      assert.equal((await streamChat(server, user.token, body)).status, 200);
      assert.equal((await streamChat(server, user.token, body)).status, 200, "a finished call gives its slot back");
    } finally {
      await server.close();
    }
  });

  test("daily calls per user run out and come back the next day (UTC+8)", async () => {
    const server = await startWithLimits({ dailyCalls: 2 });
    try {
      const user = await signIn(server);
      const body = chatBody([{ role: "user", content: "你好" }]);
      for (let call = 0; call < 2; call++) assert.equal((await streamChat(server, user.token, body)).status, 200);
      const refused = await postChat(server, user.token, body);
      assert.equal(refused.status, 429);
      assertReadableRefusal(((await refused.json()) as { msg: string }).msg, "AI_QUOTA_EXCEEDED");
      // 10:00 on 16 December in UTC+8; 14 hours later it is 17 December there.
      server.clock.advance(14 * 3600);
      assert.equal((await streamChat(server, user.token, body)).status, 200);
      const days = await server.ctx.db
        .withTables<{ ai_usage_days: { user_id: string; day: string; calls: number; tokens: number } }>()
        .selectFrom("ai_usage_days")
        .select(["day", "calls"])
        .where("user_id", "=", user.id)
        .execute();
      assert.deepEqual(days.map((row) => [row.day, Number(row.calls)]), [["2026-12-17", 1]], "only today's count is kept");
    } finally {
      await server.close();
    }
  });

  test("daily tokens: the call that crosses the budget finishes, the next one is refused", async () => {
    const server = await startWithLimits({ dailyTokens: 40 });
    try {
      const user = await signIn(server);
      const body = chatBody(agentMessages(INTENT_OPENING, OVERVIEW_SENTENCE));
      const crossing = await streamChat(server, user.token, body);
      assert.equal(crossing.data.at(-1), "[DONE]");
      assert.ok(crossing.chunks.at(-1)!.usage.total_tokens > 40);
      const refused = await postChat(server, user.token, body);
      assert.equal(refused.status, 429);
      assert.match(((await refused.json()) as { msg: string }).msg, /^AI_QUOTA_EXCEEDED: .*用量/);
    } finally {
      await server.close();
    }
  });
});

describe("chat completions: the stream writer", () => {
  test("a comment line goes out whenever nothing was written for the interval, and none after the end", async () => {
    let finish: () => void = () => {};
    const server = http.createServer((_request, response) => {
      const writer = new CompletionStreamWriter(response, "m", 40);
      writer.open({});
      finish = () => {
        writer.content("晚到的回答");
        writer.finish("stop");
        writer.done();
      };
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    try {
      const response = await fetch(`http://127.0.0.1:${(server.address() as AddressInfo).port}/`);
      const reader = response.body!.getReader();
      let seen = "";
      while ((seen.match(/: keep-alive/g) ?? []).length < 2) seen += new TextDecoder().decode((await reader.read()).value);
      finish();
      for (let part = await reader.read(); !part.done; part = await reader.read()) seen += new TextDecoder().decode(part.value);
      assert.ok(seen.trimEnd().endsWith("data: [DONE]"));
      assert.match(seen, /晚到的回答/);
    } finally {
      server.closeAllConnections();
      server.close();
    }
  });
});

describe("chat completions: a whole task request through the offline responder", () => {
  test("the sentence from a chat to a reminder runs the six calls of the task chain over HTTP", async () => {
    const server = await startWithLimits({});
    try {
      const user = await signIn(server);
      const facts = "当前本地时间：2026/12/16周三 10:00:00";
      const openingOf = (agent: AgentKey) => AGENT_OPENINGS.find(([key]) => key === agent)![1];
      const run = async (opening: string, input: unknown) => {
        const answer = await streamChat(server, user.token, chatBody(agentMessages(opening, typeof input === "string" ? input : JSON.stringify(input), {}, facts)));
        assert.equal(answer.data.at(-1), "[DONE]");
        return answer.content;
      };
      const userInput = OVERVIEW_SENTENCE;
      const intent = JSON.parse(await run(INTENT_OPENING, userInput));
      const todoIntentRaw = await run(openingOf("todoIntent"), userInput);
      const { todoIntent } = JSON.parse(todoIntentRaw);
      const clarification = JSON.parse(await run(openingOf("clarify"), { userInput, intent: "todo", todoIntent, todoIntentRaw }));
      const execution = JSON.parse(await run(openingOf("todoExecutor"), { userInput, intent: "todo", todoIntent, clarification }));
      const chainFacts = { userInput, intent: "todo", todoIntent, clarification, execution, blocked: false };
      const [reply, suggestions] = await Promise.all([
        run(openingOf("finalResponse"), chainFacts),
        run(openingOf("suggestions"), chainFacts),
      ]);
      assert.deepEqual([intent.intent, todoIntent, clarification.canContinue], ["todo", "create", true]);
      assert.deepEqual(execution.operations.map((operation: { task: Record<string, string> }) => [operation.task.title, operation.task.dueAt, operation.task.reminderType]), [["提交周报", "明天 15:00", "30min"]]);
      assert.match(reply, /提交周报/);
      assert.equal(JSON.parse(suggestions).length, 3);
    } finally {
      await server.close();
    }
  });
});
