// Several service processes on one PostgreSQL database (QUORVEL_DATABASE_URL, as given by
// scripts/with-postgres): listing and creating with one process, then with two processes and the
// clients split across them, then the delay of a push from a create on process A to a socket on B.
import { spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import autocannon from "autocannon";
import pg from "pg";
import WebSocket from "ws";

const serverDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const entry = path.join(serverDir, "dist", "src", "main.js");
const adminUrl = process.env.QUORVEL_DATABASE_URL;
const CODE = "135790";
const CONNECTIONS = 10;
const SECONDS = 5;
const PUSHES = 300;

if (!adminUrl) {
  console.error("[bench] needs PostgreSQL: run through server/scripts/with-postgres");
  process.exit(1);
}
if (!fs.existsSync(entry)) {
  console.error("[bench] build the service first: npm --prefix server run build");
  process.exit(1);
}

const freePort = () =>
  new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });

async function admin(statement) {
  const client = new pg.Client({ connectionString: adminUrl });
  await client.connect();
  try {
    await client.query(statement);
  } finally {
    await client.end();
  }
}

async function freshDatabase() {
  const name = `quorvel_bench_${crypto.randomUUID().replaceAll("-", "")}`;
  await admin(`CREATE DATABASE ${name}`);
  const url = new URL(adminUrl);
  url.pathname = `/${name}`;
  return { url: url.toString(), drop: () => admin(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`) };
}

async function startProcess(databaseUrl) {
  const port = await freePort();
  const child = spawn(process.execPath, [entry], {
    env: {
      ...process.env,
      QUORVEL_SERVER_HOST: "127.0.0.1",
      QUORVEL_SERVER_PORT: String(port),
      QUORVEL_DATABASE_URL: databaseUrl,
      QUORVEL_SERVER_MODE: "development",
      QUORVEL_TEST_CODE: CODE,
      QUORVEL_LOG_LEVEL: "warn",
      QUORVEL_CODES_PER_ADDRESS_DAILY: "1000000",
    },
    stdio: ["ignore", "ignore", "inherit"],
  });
  const base = `http://127.0.0.1:${port}/api/v1`;
  for (let attempt = 0; ; attempt++) {
    try {
      if ((await fetch(`${base}/health`)).status === 200) break;
    } catch {
      // Not listening yet.
    }
    if (attempt > 300) throw new Error("service did not start");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    base,
    port,
    stop: () => {
      child.kill("SIGTERM");
      return new Promise((resolve) => child.once("exit", resolve));
    },
  };
}

async function api(base, method, route, body, token) {
  const response = await fetch(base + route, {
    method,
    headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return (await response.json()).data;
}

async function signIn(base) {
  const phone = `13${crypto.randomInt(0, 1_000_000_000).toString().padStart(9, "0")}`;
  await api(base, "POST", "/verification-codes", { phone, agreed_terms: true, scene: "login_register" });
  return api(base, "POST", "/login", { phone, code: CODE });
}

/** Drives every process at once with its share of the connections; answers summed figures. */
async function load(processes, tokens, kind) {
  let created = 0;
  const runs = processes.map((service, index) =>
    autocannon({
      url: service.base,
      connections: Math.max(1, Math.round(CONNECTIONS / processes.length)),
      duration: SECONDS,
      timeout: 10,
      headers: { "Content-Type": "application/json", Authorization: `Bearer ${tokens[index]}` },
      requests: [
        kind === "create"
          ? { method: "POST", path: "/api/v1/todos", setupRequest: (request) => ({ ...request, body: JSON.stringify({ name: `bench ${++created}` }) }) }
          : { method: "GET", path: "/api/v1/todos?scope=all&page=1&page_size=50" },
      ],
    }),
  );
  const results = await Promise.all(runs);
  return {
    rps: results.reduce((sum, result) => sum + result.requests.average, 0),
    p50: Math.max(...results.map((result) => result.latency.p50)),
    p99: Math.max(...results.map((result) => result.latency.p99)),
    failed: results.reduce((sum, result) => sum + result.errors + result.non2xx + result.timeouts, 0),
  };
}

function line(name, figures) {
  console.log(
    `${name.padEnd(40)} ${String(Math.round(figures.rps)).padStart(6)} req/s   p50 ${String(figures.p50).padStart(3)} ms   p99 ${String(figures.p99).padStart(4)} ms` +
      (figures.failed ? `   FAILED ${figures.failed}` : ""),
  );
}

async function seedList(base, token) {
  for (let index = 0; index < 200; index++) await api(base, "POST", "/todos", { name: `list ${index}` }, token);
}

const percentile = (sorted, share) => sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))];

async function pushDelays(a, b) {
  const owner = await signIn(a.base);
  const friend = await signIn(b.base);
  const socket = new WebSocket(`ws://127.0.0.1:${b.port}/api/v1/ws?token=${encodeURIComponent(friend.token)}`);
  const arrivals = new Map();
  const waiters = new Map();
  socket.on("message", (data) => {
    const message = JSON.parse(String(data));
    if (message.kind !== "todo_participant_added") return;
    const at = performance.now();
    arrivals.set(message.payload.todo_id, at);
    waiters.get(message.payload.todo_id)?.(at);
  });
  await new Promise((resolve, reject) => {
    socket.once("message", resolve);
    socket.once("error", reject);
  });
  const delays = [];
  for (let index = 0; index < PUSHES; index++) {
    const sent = performance.now();
    const todo = await api(a.base, "POST", "/todos", { name: `push ${index}`, participant_user_ids: [friend.user.id] }, owner.token);
    const arrived = arrivals.get(todo.id) ?? (await new Promise((resolve) => waiters.set(todo.id, resolve)));
    delays.push(arrived - sent);
  }
  socket.close();
  return delays.sort((x, y) => x - y);
}

const cleanups = [];
try {
  console.log(`[bench] PostgreSQL, ${CONNECTIONS} connections split over the processes, ${SECONDS} s per figure`);
  const single = await freshDatabase();
  cleanups.push(single.drop);
  const one = await startProcess(single.url);
  cleanups.unshift(one.stop);
  const soloUser = await signIn(one.base);
  await seedList(one.base, soloUser.token);
  line("one process: list 50 to-dos", await load([one], [soloUser.token], "list"));
  line("one process: create", await load([one], [soloUser.token], "create"));
  await one.stop();
  cleanups.shift();

  const shared = await freshDatabase();
  cleanups.push(shared.drop);
  const pair = await Promise.all([startProcess(shared.url), startProcess(shared.url)]);
  cleanups.unshift(...pair.map((service) => service.stop));
  const users = await Promise.all(pair.map((service) => signIn(service.base)));
  await Promise.all(pair.map((service, index) => seedList(service.base, users[index].token)));
  const tokens = users.map((user) => user.token);
  line("two processes: list 50 to-dos", await load(pair, tokens, "list"));
  line("two processes: create", await load(pair, tokens, "create"));

  const delays = await pushDelays(pair[0], pair[1]);
  console.log(
    `push from a create on A to a socket on B (${PUSHES}, from the create sent): p50 ${percentile(delays, 0.5).toFixed(1)} ms   p99 ${percentile(delays, 0.99).toFixed(1)} ms   max ${delays[delays.length - 1].toFixed(1)} ms`,
  );
} finally {
  for (const cleanup of cleanups) await cleanup().catch(() => undefined);
}
