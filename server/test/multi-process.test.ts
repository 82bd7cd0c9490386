import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import pg from "pg";
import WebSocket from "ws";
import { readMigrations } from "../src/db/migrate.js";
import type { PostgresPushBus } from "../src/notifications/postgres-push-bus.js";
import { freshPostgresDatabase, startServiceProcess, type ServiceProcess } from "./helpers/processes.js";
import { call, expectOk, randomPhone, signIn, startServer, type TestServer } from "./helpers/server.js";
import { openSocket, socketUrl } from "./helpers/socket.js";

// Several service processes share one PostgreSQL database; with SQLite the service is one process.
const postgres = process.env.QUORVEL_DATABASE_URL ? false : "needs PostgreSQL (server/scripts/test-postgres)";

async function rowCount(url: string, query: string): Promise<number> {
  const client = new pg.Client({ connectionString: url });
  await client.connect();
  try {
    return Number((await client.query(query)).rows[0].count);
  } finally {
    await client.end();
  }
}

describe("two service processes on one PostgreSQL database", { skip: postgres }, () => {
  let database: Awaited<ReturnType<typeof freshPostgresDatabase>>;
  let a: ServiceProcess;
  let b: ServiceProcess;
  before(async () => {
    database = await freshPostgresDatabase();
    // Both start at once on the empty database: each tries to migrate it.
    [a, b] = await Promise.all([startServiceProcess(database.url), startServiceProcess(database.url)]);
  });
  after(async () => {
    await Promise.all([a?.stop(), b?.stop()]);
    await database?.drop();
  });

  test("starting together, both come up and every migration is applied once", async () => {
    const versions = readMigrations().map((migration) => migration.version);
    assert.equal(await rowCount(database.url, "SELECT count(*) FROM schema_migrations"), versions.length);
    for (const service of [a, b]) assert.equal((await expectOk(service, "GET", "/health")).status, "ok");
  });

  test("a participant added through process A reaches that user's socket on process B", async () => {
    const owner = await signIn(a);
    const friend = await signIn(b);
    const socket = await openSocket(b, friend.token);
    try {
      const todo = await expectOk(a, "POST", "/todos", { token: owner.token, body: { name: "跨进程任务" } });
      await expectOk(a, "PUT", `/todos/${todo.id}/participants`, { token: owner.token, body: { participant_user_ids: [friend.id] } });
      const record = await socket.waitFor((message) => message.kind === "todo_participant_added");
      assert.equal(record.payload.todo_id, todo.id);
      const envelope = await socket.waitFor((message) => message.type === "todo.participant.added");
      assert.equal(envelope.data.notification_id, record.id);
    } finally {
      socket.close();
    }
  });

  test("a sign-out through process A closes the same session's socket on process B at once", async () => {
    const user = await signIn(a);
    const other = await signIn(a);
    const ended = await openSocket(b, user.token);
    const kept = await openSocket(b, other.token);
    const closed = new Promise<number>((resolve) => ended.onClose(resolve));
    await expectOk(a, "POST", "/logout", { token: user.token });
    assert.equal(await closed, 4001);
    assert.equal(kept.messages.length, 1);
    kept.close();
  });

  test("requests alternating between the processes cannot both take the last code of a phone", async () => {
    const phone = randomPhone();
    const answers = await Promise.all(
      Array.from({ length: 12 }, (_, index) =>
        call(index % 2 === 0 ? a : b, "POST", "/verification-codes", {
          body: { phone, agreed_terms: true, scene: "login_register" },
          headers: { "X-Device-Id": `device-${index}` },
        }),
      ),
    );
    assert.equal(answers.filter((answer) => answer.status === 200).length, 1);
    assert.ok(answers.every((answer) => answer.status === 200 || answer.msg === "VERIFICATION_CODE_SEND_COOLDOWN"));
    assert.equal(await rowCount(database.url, `SELECT count(*) FROM verification_codes WHERE phone = '${phone}'`), 1);
  });
});

describe("the per-address code limit across processes", { skip: postgres }, () => {
  test("codes asked at once through two processes stop at the address's daily limit", async () => {
    const database = await freshPostgresDatabase();
    const limit = { QUORVEL_CODES_PER_ADDRESS_DAILY: "5" };
    const [a, b] = await Promise.all([startServiceProcess(database.url, limit), startServiceProcess(database.url, limit)]);
    try {
      const answers = await Promise.all(
        Array.from({ length: 16 }, (_, index) =>
          call(index % 2 === 0 ? a : b, "POST", "/verification-codes", {
            body: { phone: randomPhone(), agreed_terms: true, scene: "login_register" },
            headers: { "X-Device-Id": `fresh-device-${index}` },
          }),
        ),
      );
      assert.equal(answers.filter((answer) => answer.status === 200).length, 5);
      assert.equal(await rowCount(database.url, "SELECT count(*) FROM verification_codes"), 5);
    } finally {
      await Promise.all([a.stop(), b.stop()]);
      await database.drop();
    }
  });
});

describe("stopping a process with SIGTERM", { skip: postgres }, () => {
  test("during a burst of creates no answered create is lost, every socket sees 1001 and the process exits 0", async () => {
    const database = await freshPostgresDatabase();
    const [a, b] = await Promise.all([startServiceProcess(database.url), startServiceProcess(database.url)]);
    try {
      const user = await signIn(b);
      const sockets = await Promise.all([openSocket(a, user.token), openSocket(a, user.token), openSocket(a, user.token)]);
      const closes = sockets.map((socket) => new Promise<number>((resolve) => socket.onClose(resolve)));
      const answered: string[] = [];
      let refused = 0;
      let stopping: Promise<number | null> | null = null;
      const worker = async (lane: number) => {
        for (let index = 0; ; index++) {
          let answer;
          try {
            answer = await call(a, "POST", "/todos", { token: user.token, body: { name: `并发 ${lane}-${index}` } });
          } catch {
            refused += 1;
            return;
          }
          if (answer.status !== 200) {
            refused += 1;
            return;
          }
          answered.push(answer.data.id);
          if (answered.length === 40 && !stopping) stopping = a.stop("SIGTERM");
        }
      };
      await Promise.all([0, 1, 2, 3, 4, 5].map(worker));
      assert.ok(stopping, "the burst reached the stop");
      assert.equal(await stopping, 0);
      assert.deepEqual(await Promise.all(closes), [1001, 1001, 1001]);
      assert.ok(refused > 0);
      const list = await expectOk(b, "GET", "/todos?page_size=200", { token: user.token });
      const stored = new Set(list.items.map((item: any) => item.id));
      assert.deepEqual(answered.filter((id) => !stored.has(id)), [], "answered creates missing after the stop");
    } finally {
      await Promise.all([a.stop(), b.stop()]);
      await database.drop();
    }
  });
});

describe("the listening connection", { skip: postgres }, () => {
  let first: TestServer;
  let second: TestServer;
  before(async () => {
    first = await startServer({ pushReconnect: { firstMs: 400, maxMs: 400 } });
    second = await startServer();
  });
  after(async () => {
    await first?.close();
    await second?.close();
  });

  test("after a drop the process answers not ready, listens again, and pushes reach it once more", async () => {
    const bus = first.ctx.pushes as PostgresPushBus;
    const admin = new pg.Client({ connectionString: process.env.QUORVEL_DATABASE_URL });
    await admin.connect();
    try {
      await admin.query("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = $1", [bus.listenerName]);
    } finally {
      await admin.end();
    }
    let sawNotReady = false;
    for (let tries = 0; tries < 100; tries++) {
      const health = await call(first, "GET", "/health");
      if (health.status === 503) {
        sawNotReady = true;
        assert.match(health.msg, /^NOT_READY/);
      } else if (sawNotReady && health.status === 200) break;
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.ok(sawNotReady, "the process answered not ready while the listener was down");
    assert.equal(bus.ready, true);

    const owner = await signIn(second);
    const friend = await signIn(first);
    const socket = await openSocket(first, friend.token);
    try {
      const todo = await expectOk(second, "POST", "/todos", { token: owner.token, body: { name: "重连之后", participant_user_ids: [friend.id] } });
      const record = await socket.waitFor((message) => message.kind === "todo_participant_added");
      assert.equal(record.payload.todo_id, todo.id);
    } finally {
      socket.close();
    }
  });

  test("a socket is refused with 503 while the process is not ready", async () => {
    first.ctx.lifecycle.draining = true;
    try {
      const user = await signIn(first);
      const status = await new Promise<number>((resolve) => {
        const socket = new WebSocket(socketUrl(first, user.token));
        socket.on("unexpected-response", (_request, response) => resolve(response.statusCode ?? 0));
        socket.on("open", () => {
          socket.close();
          resolve(101);
        });
        socket.on("error", () => undefined);
      });
      assert.equal(status, 503);
    } finally {
      first.ctx.lifecycle.draining = false;
    }
  });
});
