// Figures for the assistant's chat completions: the offline responder's first chunk, a whole
// six-call task request, and the delay the service adds to each chunk it relays from a model.
// Starts the built service on temporary SQLite files on 127.0.0.1; the "model" is a loopback stub.
import { spawn } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { performance } from "node:perf_hooks";
import { fileURLToPath } from "node:url";

const serverDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const entry = path.join(serverDir, "dist", "src", "main.js");
const CODE = "135790";
const RUNS = 30;
const RELAYED_CHUNKS = 60;

if (!fs.existsSync(entry)) {
  console.error("[bench-ai] build the service first: npm --prefix server run build");
  process.exit(1);
}

const freePort = () =>
  new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const p95 = (values) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * 0.95))];
const ms = (value) => `${value.toFixed(2).padStart(7)} ms`;

async function startService(folder, env) {
  const port = await freePort();
  const log = fs.openSync(path.join(folder, `service-${port}.log`), "w");
  const child = spawn(process.execPath, [entry], {
    env: {
      ...process.env,
      QUORVEL_SERVER_HOST: "127.0.0.1",
      QUORVEL_SERVER_PORT: String(port),
      QUORVEL_DB: path.join(folder, `bench-${port}.sqlite`),
      QUORVEL_DATABASE_URL: "",
      QUORVEL_SERVER_MODE: "development",
      QUORVEL_TEST_CODE: CODE,
      QUORVEL_AI_DAILY_CALLS: "1000000",
      QUORVEL_AI_DAILY_TOKENS: "1000000000",
      QUORVEL_AI_BASE_URL: "",
      QUORVEL_AI_MODEL: "",
      QUORVEL_AI_API_KEY: "",
      QUORVEL_AI_API_KEY_FILE: "",
      ...env,
    },
    stdio: ["ignore", log, log],
  });
  const base = `http://127.0.0.1:${port}/api/v1`;
  for (let attempt = 0; ; attempt++) {
    try {
      await fetch(`${base}/health`);
      break;
    } catch {
      if (attempt > 100) throw new Error("service did not start");
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const api = async (route, body) =>
    (await fetch(base + route, { method: "POST", headers: { "Content-Type": "application/json", "X-Device-Id": "bench" }, body: JSON.stringify(body) })).json();
  const phone = "13800000009";
  await api("/verification-codes", { phone, agreed_terms: true, scene: "login_register" });
  const { data } = await api("/login", { phone, code: CODE });
  return {
    base,
    token: data.token,
    async stop() {
      child.kill("SIGTERM");
      await new Promise((resolve) => child.once("exit", resolve));
    },
  };
}

/** Streams one completion; answers the time to the first content piece, the total time and the content. */
async function complete(service, messages, onChunk) {
  const started = performance.now();
  const response = await fetch(`${service.base}/ai/chat/completions`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Accept: "text/event-stream", Authorization: `Bearer ${service.token}` },
    body: JSON.stringify({ model: "qwen-plus", stream: true, stream_options: { include_usage: true }, temperature: 0, messages }),
  });
  if (response.status !== 200) throw new Error(`chat completion answered ${response.status}: ${await response.text()}`);
  const decoder = new TextDecoder();
  let pending = "";
  let content = "";
  let firstContent = null;
  for await (const bytes of response.body) {
    pending += decoder.decode(bytes, { stream: true });
    const lines = pending.split("\n");
    pending = lines.pop();
    for (const line of lines) {
      if (!line.startsWith("data: ") || line === "data: [DONE]") continue;
      const piece = JSON.parse(line.slice(6)).choices?.[0]?.delta?.content;
      if (!piece) continue;
      firstContent ??= performance.now() - started;
      content += piece;
      onChunk?.(piece, performance.now());
    }
  }
  return { firstContent, total: performance.now() - started, content };
}

const OPENINGS = {
  intent: "你是 Quorvel 的意图识别器。你的唯一任务是判断用户这一轮输入应该进入哪条链路。",
  todoIntent: "你是 Quorvel 的 todo 二级意图识别器。一级意图已经确定为 todo，你只判断用户要对任务数据做哪类动作。",
  clarify: "新增硬性规则：你必须同时判断澄清字段和风险字段，但两者不能混用。",
  todoExecutor: "你是 Quorvel 的 todo 执行器。你只根据前置 agent 的 todoIntent 与 clarification 结果生成结构化执行结果。",
  finalResponse: "你是 Quorvel 的最终回复整理器。你的任务是把前面 agent 的结构化结果整理成用户能直接看的中文自然语言回复。",
  suggestions: "你是 Quorvel 的建议生成器。你要根据用户输入、意图、结构化处理结果和任务上下文，生成 3 条用户点击后可以直接发送的中文建议。",
};
const now = new Date();
const facts = `当前本地时间：${now.toLocaleString("zh-CN", { hour12: false })}`;
const tasks = Array.from({ length: 30 }, (_, index) => ({ id: `task-${index}`, title: `已有任务 ${index}`, startAt: 1_900_000_000 + index * 3600, dueAt: 1_900_001_800 + index * 3600 }));
const context = JSON.stringify({ userPreferences: {}, taskFieldSchema: {}, persistedTasks: tasks, draftTasks: [] });
const messagesOf = (agent, input) => [
  { role: "system", content: `${OPENINGS[agent]}\n${facts}` },
  { role: "system", content: `下面是当前任务上下文。\n${context}` },
  { role: "user", content: typeof input === "string" ? input : JSON.stringify(input) },
];

async function todoRun(service, userInput) {
  const started = performance.now();
  const intent = await complete(service, messagesOf("intent", userInput));
  const todoIntentRaw = (await complete(service, messagesOf("todoIntent", userInput))).content;
  const todoIntent = JSON.parse(todoIntentRaw).todoIntent;
  const clarification = JSON.parse((await complete(service, messagesOf("clarify", { userInput, intent: "todo", todoIntent, todoIntentRaw }))).content);
  const execution = JSON.parse((await complete(service, messagesOf("todoExecutor", { userInput, intent: "todo", todoIntent, clarification }))).content);
  const facts = { userInput, intent: JSON.parse(intent.content).intent, todoIntent, clarification, execution, blocked: !clarification.canContinue };
  await Promise.all([complete(service, messagesOf("finalResponse", facts)), complete(service, messagesOf("suggestions", facts))]);
  return performance.now() - started;
}

/** A model on loopback that sends numbered chunks at a steady pace and notes when each left. */
async function startPacedModel() {
  const sentAt = new Map();
  const server = http.createServer((request, response) => {
    request.resume();
    request.on("end", async () => {
      response.writeHead(200, { "Content-Type": "text/event-stream" });
      response.socket.setNoDelay(true);
      for (let index = 0; index < RELAYED_CHUNKS; index++) {
        await new Promise((resolve) => setTimeout(resolve, 5));
        const piece = `<${index}>`;
        sentAt.set(piece, performance.now());
        response.write(`data: ${JSON.stringify({ choices: [{ index: 0, delta: { content: piece }, finish_reason: null }] })}\n\n`);
      }
      response.end(`data: ${JSON.stringify({ choices: [{ index: 0, delta: {}, finish_reason: "stop" }] })}\n\ndata: [DONE]\n\n`);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { port: server.address().port, sentAt, stop: () => new Promise((resolve) => server.close(resolve)) };
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-bench-ai-"));
const offline = await startService(folder, {});
const model = await startPacedModel();
const relaying = await startService(folder, { QUORVEL_AI_BASE_URL: `http://127.0.0.1:${model.port}/v1`, QUORVEL_AI_MODEL: "bench-model", QUORVEL_AI_API_KEY: "bench-key" });
try {
  console.log(`[bench-ai] offline responder and relay on 127.0.0.1, ${RUNS} runs each`);
  await todoRun(offline, "明天下午3点提交周报，提前30分钟提醒我");
  const first = [];
  for (let run = 0; run < RUNS; run++) first.push((await complete(offline, messagesOf("intent", "明天下午3点提交周报，提前30分钟提醒我"))).firstContent);
  console.log(`offline first chunk (intent)          median ${ms(median(first))}   p95 ${ms(p95(first))}   (target < 20 ms)`);
  const runs = [];
  for (let run = 0; run < RUNS; run++) runs.push(await todoRun(offline, "明天下午3点提交周报，提前30分钟提醒我"));
  console.log(`offline six-call task request         median ${ms(median(runs))}   p95 ${ms(p95(runs))}   (target < 300 ms)`);
  const hostile = JSON.stringify({ userInput: "任务".repeat(150_000), intent: "todo", todoIntent: "create", clarification: { canContinue: true } });
  const hostileTimes = [];
  for (const agent of Object.keys(OPENINGS)) hostileTimes.push((await complete(offline, messagesOf(agent, hostile))).total);
  console.log(`offline answer to 900 KB of repeated words  max ${ms(Math.max(...hostileTimes))}   (${hostileTimes.length} agents)`);
  const delays = [];
  for (let run = 0; run < 5; run++) {
    await complete(relaying, messagesOf("intent", "你好"), (piece, at) => {
      const sent = model.sentAt.get(piece);
      if (sent !== undefined) delays.push(at - sent);
    });
  }
  console.log(`relay delay per chunk (${delays.length} chunks)        median ${ms(median(delays))}   p95 ${ms(p95(delays))}   (target < 5 ms median)`);
} finally {
  await relaying.stop();
  await offline.stop();
  await model.stop();
  fs.rmSync(folder, { recursive: true, force: true });
}
