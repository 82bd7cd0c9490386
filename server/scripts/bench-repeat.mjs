// Repeating to-dos that started in 1970: how long a day of this week takes to answer, and how long
// /health waits meanwhile (what one heavy request costs everyone else on the process).
// Starts the built service on a temporary SQLite file on 127.0.0.1.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const serverDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const entry = path.join(serverDir, "dist", "src", "main.js");
const CODE = "135790";
const RULES = 50;
const ROUNDS = 20;
const DAY = 86_400;

const freePort = () =>
  new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });

const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-bench-repeat-"));
const port = await freePort();
const base = `http://127.0.0.1:${port}/api/v1`;
const service = spawn(process.execPath, [entry], {
  env: {
    ...process.env,
    QUORVEL_SERVER_HOST: "127.0.0.1",
    QUORVEL_SERVER_PORT: String(port),
    QUORVEL_DB: path.join(folder, "bench.sqlite"),
    QUORVEL_DATABASE_URL: "",
    QUORVEL_SERVER_MODE: "development",
    QUORVEL_TEST_CODE: CODE,
    QUORVEL_LOG_LEVEL: "warn",
  },
  stdio: ["ignore", "ignore", "inherit"],
});

async function timed(route, token) {
  const started = performance.now();
  const response = await fetch(base + route, { headers: token ? { Authorization: `Bearer ${token}` } : {} });
  await response.json();
  return performance.now() - started;
}

async function api(method, route, body, token) {
  const response = await fetch(base + route, {
    method,
    headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await response.json()).data;
}

const percentile = (values, share) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(share * values.length))];

try {
  for (let attempt = 0; ; attempt++) {
    try {
      if ((await fetch(`${base}/health`)).status === 200) break;
    } catch {
      // Not listening yet.
    }
    if (attempt > 300) throw new Error("service did not start");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const phone = "13800000009";
  await api("POST", "/verification-codes", { phone, agreed_terms: true, scene: "login_register" });
  const { token } = await api("POST", "/login", { phone, code: CODE });
  // Monday 1970-01-05 09:00 in Shanghai, and the six days after it: one weekday per rule.
  const firstMonday = 4 * DAY + 3600;
  for (let index = 0; index < RULES; index++) {
    const start = firstMonday + (index % 7) * DAY;
    await api("POST", "/todos", { name: `例会 ${index}`, start_at: start, due_at: start + 3600, repeat_rule: { repeat_type: "weekly" } }, token);
  }
  const now = Math.floor(Date.now() / 1000);
  const week = Array.from({ length: 7 }, (_, offset) => now - (now % DAY) + offset * DAY);
  const alone = [];
  for (let round = 0; round < ROUNDS; round++) {
    for (const day of week) alone.push(await timed(`/todos/today?date=${day}`, token));
  }
  const days = [];
  const health = [];
  for (let round = 0; round < ROUNDS; round++) {
    let busy = true;
    const probe = (async () => {
      while (busy) health.push(await timed("/health"));
    })();
    days.push(...(await Promise.all(week.map((day) => timed(`/todos/today?date=${day}`, token)))));
    busy = false;
    await probe;
  }
  console.log(
    `${RULES} weekly rules from 1970, one day at a time    p50 ${percentile(alone, 0.5).toFixed(1)} ms   p99 ${percentile(alone, 0.99).toFixed(1)} ms`,
  );
  console.log(
    `${RULES} weekly rules from 1970, a day of this week   p50 ${percentile(days, 0.5).toFixed(1)} ms   p99 ${percentile(days, 0.99).toFixed(1)} ms   (7 days at once, ${ROUNDS} rounds)`,
  );
  console.log(`/health meanwhile                                p50 ${percentile(health, 0.5).toFixed(1)} ms   max ${Math.max(...health).toFixed(1)} ms`);
} finally {
  service.kill("SIGTERM");
  await new Promise((resolve) => service.once("exit", resolve));
  fs.rmSync(folder, { recursive: true, force: true });
}
