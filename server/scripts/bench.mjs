// Load figures for the two hot paths: paging through 1,000 to-dos and creating to-dos.
// Starts the built service on a temporary SQLite file on 127.0.0.1 and drives it with autocannon.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import autocannon from "autocannon";

const serverDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const entry = path.join(serverDir, "dist", "src", "main.js");
const TODO_COUNT = 1000;
const PAGE_SIZE = 100;
const CONNECTIONS = 10;
const CODE = "135790";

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

const folder = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-bench-"));
const port = await freePort();
const base = `http://127.0.0.1:${port}/api/v1`;
const serverLog = fs.openSync(path.join(folder, "server.log"), "w");
const service = spawn(process.execPath, [entry], {
  env: {
    ...process.env,
    QUORVEL_SERVER_HOST: "127.0.0.1",
    QUORVEL_SERVER_PORT: String(port),
    QUORVEL_DB: path.join(folder, "bench.sqlite"),
    QUORVEL_DATABASE_URL: "",
    QUORVEL_SERVER_MODE: "development",
    QUORVEL_TEST_CODE: CODE,
  },
  stdio: ["ignore", serverLog, serverLog],
});

async function api(method, route, body, token) {
  const response = await fetch(base + route, {
    method,
    headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return response.json();
}

async function waitForService() {
  for (let attempt = 0; attempt < 100; attempt++) {
    try {
      await fetch(`${base}/me`);
      return;
    } catch {
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  throw new Error("service did not start");
}

function report(name, result) {
  const failures = result.errors + result.non2xx + result.timeouts;
  console.log(
    `${name.padEnd(34)} ${String(Math.round(result.requests.average)).padStart(7)} req/s` +
      `   p50 ${String(result.latency.p50).padStart(4)} ms   p99 ${String(result.latency.p99).padStart(4)} ms` +
      `   requests ${result.requests.total}${failures ? `   FAILED ${failures}` : ""}`,
  );
}

try {
  await waitForService();
  const phone = "13800000000";
  await api("POST", "/verification-codes", { phone, agreed_terms: true, scene: "login_register" });
  const { data: login } = await api("POST", "/login", { phone, code: CODE });
  const headers = { "Content-Type": "application/json", Authorization: `Bearer ${login.token}` };
  console.log(`[bench] service on 127.0.0.1:${port}, SQLite in ${folder}, ${CONNECTIONS} connections`);

  let created = 0;
  const create = await autocannon({
    url: `${base}/todos`,
    method: "POST",
    headers,
    connections: CONNECTIONS,
    amount: TODO_COUNT,
    timeout: 10,
    requests: [
      {
        setupRequest: (request) => ({
          ...request,
          body: JSON.stringify({
            name: `benchmark to-do ${++created}`,
            priority: "medium",
            start_at: 1_900_000_000 + created * 60,
            due_at: 1_900_003_600 + created * 60,
            subtasks: [{ name: "first step" }, { name: "second step" }],
          }),
        }),
      },
    ],
  });
  report(`create ${TODO_COUNT} to-dos`, create);

  const pages = TODO_COUNT / PAGE_SIZE;
  let page = 0;
  const list = await autocannon({
    url: base,
    headers,
    connections: CONNECTIONS,
    amount: pages * 50,
    timeout: 10,
    requests: [
      {
        setupRequest: (request) => ({
          ...request,
          path: `/api/v1/todos?scope=all&sort=manual&page=${(page++ % pages) + 1}&page_size=${PAGE_SIZE}`,
        }),
      },
    ],
  });
  report(`list ${TODO_COUNT} in pages of ${PAGE_SIZE}`, list);

  const started = performance.now();
  let seen = 0;
  for (let number = 1; ; number++) {
    const { data } = await api("GET", `/todos?scope=all&sort=manual&page=${number}&page_size=${PAGE_SIZE}`, undefined, login.token);
    seen += data.items.length;
    if (!data.has_next) break;
  }
  console.log(`one full pass, page by page: ${seen} to-dos in ${Math.round(performance.now() - started)} ms`);
} finally {
  service.kill("SIGTERM");
  await new Promise((resolve) => service.once("exit", resolve));
  fs.rmSync(folder, { recursive: true, force: true });
}
