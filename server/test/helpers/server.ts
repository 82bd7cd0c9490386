import crypto from "node:crypto";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { Writable } from "node:stream";
import type { FastifyInstance } from "fastify";
import { createApp } from "../../src/app.js";
import type { CodeSender } from "../../src/accounts/sender.js";
import type { ServerConfig } from "../../src/config.js";
import type { ReconnectDelays } from "../../src/notifications/postgres-push-bus.js";
import { DEFAULT_LIMITS } from "../../src/limits/settings.js";
import type { AppContext } from "../../src/context.js";
import type { WechatProvider } from "../../src/wechat/provider.js";

export const TEST_CODE = "246810";

export interface TestClock {
  now: number;
  advance(seconds: number): void;
}

export interface TestServer {
  baseUrl: string;
  port: number;
  clock: TestClock;
  logLines: string[];
  ctx: AppContext;
  app: FastifyInstance;
  close(): Promise<void>;
}

export interface StartOptions {
  testCode?: string | null;
  sender?: CodeSender;
  /** Start the clock here (Unix seconds) instead of the real time. */
  now?: number;
  /** Changes to the development configuration (for example production mode). */
  config?: Partial<ServerConfig>;
  wechatProvider?: WechatProvider;
  /** How often the service closes the sockets of expired sessions. */
  socketSweepMs?: number;
  /** Waits before listening for pushes again after a drop (PostgreSQL only). */
  pushReconnect?: ReconnectDelays;
}

/**
 * Starts the real service on 127.0.0.1 with a fresh SQLite file, or against the PostgreSQL
 * server named by QUORVEL_DATABASE_URL when that is set.
 */
export async function startServer(options: StartOptions = {}): Promise<TestServer> {
  const databaseUrl = process.env.QUORVEL_DATABASE_URL;
  const folder = databaseUrl ? null : fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-server-test-"));
  const config: ServerConfig = {
    host: "127.0.0.1",
    port: 0,
    mode: "development",
    database: databaseUrl ? { kind: "postgres", url: databaseUrl } : { kind: "sqlite", file: path.join(folder!, "test.sqlite") },
    testCode: options.testCode === undefined ? TEST_CODE : options.testCode,
    smsWebhookUrl: null,
    wechat: null,
    corsOrigins: ["https://app.example.test"],
    // Every test signs in from 127.0.0.1 and the PostgreSQL run shares one database, so the
    // per-address bounds are lifted here; the tests of those bounds set them back.
    limits: { ...DEFAULT_LIMITS, codesPerAddressDaily: 1_000_000, eventsPerMinute: 1_000_000, wechatLoginsPerMinute: 1_000_000 },
    ...options.config,
  };
  const clock: TestClock = {
    now: options.now ?? Math.floor(Date.now() / 1000),
    advance(seconds) {
      this.now += seconds;
    },
  };
  const logLines: string[] = [];
  const logStream = new Writable({
    write(chunk, _encoding, done) {
      logLines.push(String(chunk));
      done();
    },
  });
  const { app, ctx } = await createApp({
    config,
    clock: () => clock.now,
    logStream,
    sender: options.sender,
    wechatProvider: options.wechatProvider,
    socketSweepMs: options.socketSweepMs,
    pushReconnect: options.pushReconnect,
  });
  await app.listen({ host: "127.0.0.1", port: 0 });
  const address = app.server.address();
  if (!address || typeof address === "string") throw new Error("no listening address");
  return {
    baseUrl: `http://127.0.0.1:${address.port}/api/v1`,
    port: address.port,
    clock,
    logLines,
    ctx,
    app,
    async close() {
      await app.close();
      if (folder) fs.rmSync(folder, { recursive: true, force: true });
    },
  };
}

export interface ApiAnswer<T = any> {
  status: number;
  code: number;
  msg: string;
  data: T;
}

export interface CallOptions {
  token?: string;
  body?: unknown;
  /** Raw body text, sent as is (for malformed-body tests). */
  rawBody?: string;
  headers?: Record<string, string>;
}

/** Where requests go: a service started in this process, or one running in a process of its own. */
export type Endpoint = Pick<TestServer, "baseUrl">;

export async function call<T = any>(server: Endpoint, method: string, route: string, options: CallOptions = {}): Promise<ApiAnswer<T>> {
  const headers: Record<string, string> = { "Content-Type": "application/json", ...options.headers };
  if (options.token) headers.Authorization = `Bearer ${options.token}`;
  const body = options.rawBody ?? (options.body === undefined ? undefined : JSON.stringify(options.body));
  const response = await fetch(server.baseUrl + route, { method, headers, body });
  const envelope = (await response.json()) as { code: number; msg: string; data: T };
  return { status: response.status, ...envelope };
}

/** Like call, but fails the test unless the envelope reports success. */
export async function expectOk<T = any>(server: Endpoint, method: string, route: string, options: CallOptions = {}): Promise<T> {
  const answer = await call<T>(server, method, route, options);
  if (answer.status !== 200 || answer.code !== 0) {
    throw new Error(`${method} ${route} answered ${answer.status} ${answer.code} ${answer.msg}`);
  }
  return answer.data;
}

export function randomPhone(): string {
  return `13${crypto.randomInt(0, 1_000_000_000).toString().padStart(9, "0")}`;
}

export interface TestUser {
  token: string;
  id: string;
  phone: string;
}

/** Signs a new account in with the fixed test code. */
export async function signIn(server: Endpoint, phone = randomPhone()): Promise<TestUser> {
  await expectOk(server, "POST", "/verification-codes", {
    body: { phone, agreed_terms: true, scene: "login_register" },
    headers: { "X-Device-Id": `device-${phone}` },
  });
  const answer = await expectOk(server, "POST", "/login", { body: { phone, code: TEST_CODE } });
  return { token: answer.token, id: answer.user.id, phone };
}
