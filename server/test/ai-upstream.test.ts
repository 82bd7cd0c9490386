import assert from "node:assert/strict";
import http, { type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { after, before, describe, test } from "node:test";
import { DEFAULT_AI_LIMITS, type AiLimitsConfig } from "../src/config.js";
import { chatBody, postChat, readEvents, streamChat } from "./helpers/ai-stream.js";
import { signIn, startServer, type TestServer, type TestUser } from "./helpers/server.js";

const SERVICE_KEY = "sk-service-7f3a9c1e5b2d4680";
const MODEL = "configured-model-1";

type Handler = (request: IncomingMessage, body: string, response: ServerResponse) => void;

/** An OpenAI-compatible endpoint on loopback whose behaviour each test sets. */
class FakeUpstream {
  handler: Handler = () => {};
  requests: Array<{ headers: IncomingMessage["headers"]; body: Record<string, unknown>; url: string }> = [];
  closed: Promise<void> = Promise.resolve();
  private readonly server = http.createServer((request, response) => {
    let body = "";
    request.setEncoding("utf8");
    request.on("data", (chunk: string) => (body += chunk));
    request.on("end", () => {
      this.requests.push({ headers: request.headers, body: JSON.parse(body) as Record<string, unknown>, url: request.url ?? "" });
      this.closed = new Promise((resolve) => response.once("close", () => resolve()));
      this.handler(request, body, response);
    });
  });

  async start(): Promise<string> {
    await new Promise<void>((resolve) => this.server.listen(0, "127.0.0.1", resolve));
    return `http://127.0.0.1:${(this.server.address() as AddressInfo).port}/v1`;
  }

  stop(): Promise<void> {
    this.server.closeAllConnections();
    return new Promise((resolve) => this.server.close(() => resolve()));
  }
}

const event = (body: unknown) => `data: ${JSON.stringify(body)}\n\n`;
const delta = (content: string) => event({ id: "x", object: "chat.completion.chunk", choices: [{ index: 0, delta: { content }, finish_reason: null }] });
const stop = event({ id: "x", object: "chat.completion.chunk", choices: [{ index: 0, delta: {}, finish_reason: "stop" }] });
const usage = event({ id: "x", object: "chat.completion.chunk", choices: [], usage: { prompt_tokens: 11, completion_tokens: 7, total_tokens: 18 } });

function openStream(response: ServerResponse): void {
  response.writeHead(200, { "Content-Type": "text/event-stream" });
  response.flushHeaders();
}

describe("chat completions forwarded to a configured model", () => {
  const upstream = new FakeUpstream();
  let server: TestServer;
  let user: TestUser;
  const limits: AiLimitsConfig = { ...DEFAULT_AI_LIMITS, connectTimeoutMs: 2_000, firstByteTimeoutMs: 400, idleTimeoutMs: 400 };

  before(async () => {
    const baseUrl = await upstream.start();
    server = await startServer({ config: { ai: { upstream: { baseUrl, apiKey: SERVICE_KEY, model: MODEL }, limits } } });
    user = await signIn(server);
  });
  after(async () => {
    await server.close();
    await upstream.stop();
  });

  const keyNowhere = (...texts: string[]) => {
    for (const text of [...texts, ...server.logLines]) assert.ok(!text.includes(SERVICE_KEY) && !text.includes(SERVICE_KEY.slice(3, 15)), text);
  };

  test("the model gets the service key and model and only the completion fields, never the user's token", async () => {
    upstream.handler = (_request, _body, response) => {
      openStream(response);
      response.end(delta("你好") + delta("，世界") + stop + usage + "data: [DONE]\n\n");
    };
    const answer = await streamChat(server, user.token, { ...chatBody([{ role: "user", content: "hi" }]), model: "page-model", user: "u1", tools: [] });
    assert.equal(answer.status, 200);
    assert.equal(answer.content, "你好，世界");
    assert.equal(answer.chunks.at(-1)!.model, MODEL);
    assert.deepEqual(answer.chunks.at(-1)!.usage, { prompt_tokens: 11, completion_tokens: 7, total_tokens: 18 });
    assert.equal(answer.chunks.at(-2)!.choices[0].finish_reason, "stop");
    const [sent] = upstream.requests.slice(-1);
    assert.equal(sent.url, "/v1/chat/completions");
    assert.equal(sent.headers.authorization, `Bearer ${SERVICE_KEY}`);
    assert.ok(!JSON.stringify(sent).includes(user.token));
    assert.deepEqual(Object.keys(sent.body).sort(), ["messages", "model", "stream", "stream_options", "temperature"]);
    assert.equal(sent.body.model, MODEL);
    keyNowhere(answer.raw);
  });

  test("each chunk reaches the page before the model sends the next", async () => {
    let sendRest: () => void = () => {};
    const restAllowed = new Promise<void>((resolve) => (sendRest = resolve));
    upstream.handler = (_request, _body, response) => {
      openStream(response);
      response.write(delta("第一段"));
      void restAllowed.then(() => response.end(delta("第二段") + stop + "data: [DONE]\n\n"));
    };
    const response = await postChat(server, user.token, chatBody([{ role: "user", content: "hi" }]));
    const reader = response.body!.getReader();
    const decoder = new TextDecoder();
    let seen = "";
    while (!readEvents(seen).content.includes("第一段")) {
      const { value, done } = await reader.read();
      assert.ok(!done, "the stream ended before the first piece");
      seen += decoder.decode(value, { stream: true });
    }
    assert.ok(!seen.includes("第二段"));
    sendRest();
    for (let part = await reader.read(); !part.done; part = await reader.read()) seen += decoder.decode(part.value, { stream: true });
    assert.equal(readEvents(seen).content, "第一段第二段");
    assert.ok(seen.trimEnd().endsWith("data: [DONE]"));
  });

  test("an upstream error status becomes AI_UPSTREAM_ERROR without its body, which may echo the key", async () => {
    upstream.handler = (_request, _body, response) => {
      response.writeHead(500, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ error: { message: `invalid api key ${SERVICE_KEY}` } }));
    };
    const response = await postChat(server, user.token, chatBody([{ role: "user", content: "hi" }]));
    const text = await response.text();
    assert.equal(response.status, 502);
    assert.match(JSON.parse(text).msg, /^AI_UPSTREAM_ERROR: .*500/);
    keyNowhere(text);
  });

  test("a model that does not answer in time gives AI_UPSTREAM_TIMEOUT; one that stalls mid-answer cuts the stream", async () => {
    upstream.handler = () => {};
    const silent = await postChat(server, user.token, chatBody([{ role: "user", content: "hi" }]));
    assert.equal(silent.status, 504);
    assert.match(((await silent.json()) as { msg: string }).msg, /^AI_UPSTREAM_TIMEOUT: /);

    upstream.handler = (_request, _body, response) => {
      openStream(response);
      response.write(delta("半句"));
    };
    const stalled = await postChat(server, user.token, chatBody([{ role: "user", content: "hi" }]));
    assert.equal(stalled.status, 200);
    await assert.rejects(stalled.text(), "the page sees a failed read");
  });

  test("a model that breaks off mid-answer ends the page's stream without stop or [DONE]", async () => {
    upstream.handler = (_request, _body, response) => {
      openStream(response);
      response.write(delta("一半"), () => setTimeout(() => response.socket?.destroy(), 20));
    };
    const response = await postChat(server, user.token, chatBody([{ role: "user", content: "hi" }]));
    assert.equal(response.status, 200);
    const reader = response.body!.getReader();
    let seen = "";
    await assert.rejects(async () => {
      for (let part = await reader.read(); !part.done; part = await reader.read()) seen += new TextDecoder().decode(part.value);
    });
    assert.ok(!seen.includes("[DONE]") && !seen.includes('"finish_reason":"stop"'));
    const record = server.logLines.map((line) => JSON.parse(line) as { aiCall?: { outcome: string } }).filter((line) => line.aiCall).at(-1)!;
    assert.equal(record.aiCall!.outcome, "stream_failed");
  });

  test("a page that disconnects aborts the model's call", async () => {
    upstream.handler = (_request, _body, response) => {
      openStream(response);
      response.write(delta("开始"));
    };
    const logged = server.logLines.length;
    const response = await postChat(server, user.token, chatBody([{ role: "user", content: "hi" }]));
    const reader = response.body!.getReader();
    await reader.read();
    const upstreamClosed = upstream.closed;
    await reader.cancel();
    const gaveUp = new Promise((_, reject) => setTimeout(() => reject(new Error("the model's call was not aborted")), 3_000).unref());
    await Promise.race([upstreamClosed, gaveUp]);
    const outcome = async () => {
      for (let attempt = 0; attempt < 100; attempt++) {
        const record = server.logLines.slice(logged).map((line) => JSON.parse(line) as { aiCall?: { outcome: string } }).find((line) => line.aiCall);
        if (record) return record.aiCall!.outcome;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return "no record";
    };
    assert.equal(await outcome(), "client_closed");
    keyNowhere();
  });

  test("a model that answers one JSON completion instead of a stream is relayed as one piece", async () => {
    upstream.handler = (_request, _body, response) => {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ choices: [{ index: 0, message: { role: "assistant", content: "整段回答" }, finish_reason: "stop" }], usage: { prompt_tokens: 3, completion_tokens: 4, total_tokens: 7 } }));
    };
    const answer = await streamChat(server, user.token, chatBody([{ role: "user", content: "hi" }]));
    assert.equal(answer.content, "整段回答");
    assert.deepEqual(answer.chunks.at(-1)!.usage, { prompt_tokens: 3, completion_tokens: 4, total_tokens: 7 });
    assert.equal(answer.data.at(-1), "[DONE]");
  });

  test("an unreachable model gives AI_UPSTREAM_ERROR", async () => {
    const closed = await startServer({ config: { ai: { upstream: { baseUrl: "http://127.0.0.1:9/v1", apiKey: SERVICE_KEY, model: MODEL }, limits } } });
    try {
      const someone = await signIn(closed);
      const response = await postChat(closed, someone.token, chatBody([{ role: "user", content: "hi" }]));
      assert.equal(response.status, 502);
      assert.match(((await response.json()) as { msg: string }).msg, /^AI_UPSTREAM_ERROR: /);
    } finally {
      await closed.close();
    }
  });
});
