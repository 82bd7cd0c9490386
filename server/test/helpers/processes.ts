import { spawn, type ChildProcess } from "node:child_process";
import crypto from "node:crypto";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import pg from "pg";
import { TEST_CODE } from "./server.js";

const SERVER_FOLDER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

/** An empty database of its own on the PostgreSQL server named by QUORVEL_DATABASE_URL. */
export async function freshPostgresDatabase(): Promise<{ url: string; drop(): Promise<void> }> {
  const adminUrl = process.env.QUORVEL_DATABASE_URL;
  if (!adminUrl) throw new Error("QUORVEL_DATABASE_URL is not set");
  const name = `quorvel_processes_${crypto.randomUUID().replaceAll("-", "")}`;
  const admin = new pg.Client({ connectionString: adminUrl });
  await admin.connect();
  await admin.query(`CREATE DATABASE ${name}`);
  await admin.end();
  const url = new URL(adminUrl);
  url.pathname = `/${name}`;
  return {
    url: url.toString(),
    async drop() {
      const client = new pg.Client({ connectionString: adminUrl });
      await client.connect();
      await client.query(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`);
      await client.end();
    },
  };
}

export function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = net.createServer().listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => (address && typeof address === "object" ? resolve(address.port) : reject(new Error("no port"))));
    });
  });
}

export interface ServiceProcess {
  baseUrl: string;
  port: number;
  child: ChildProcess;
  output: string[];
  /** Resolves with the exit code once the process ended. */
  exited: Promise<number | null>;
  stop(signal?: NodeJS.Signals): Promise<number | null>;
}

/**
 * Starts the service from its sources in a process of its own (as `npm start` would, without a
 * build) against the database URL, and waits until /health answers. `env` adds settings.
 */
export async function startServiceProcess(databaseUrl: string, env: Record<string, string> = {}): Promise<ServiceProcess> {
  const port = await freePort();
  const child = spawn(process.execPath, ["--import", "tsx", "src/main.ts"], {
    cwd: SERVER_FOLDER,
    env: {
      ...process.env,
      QUORVEL_DATABASE_URL: databaseUrl,
      QUORVEL_SERVER_HOST: "127.0.0.1",
      QUORVEL_SERVER_PORT: String(port),
      QUORVEL_SERVER_MODE: "development",
      QUORVEL_TEST_CODE: TEST_CODE,
      QUORVEL_LOG_FORMAT: "json",
      QUORVEL_LOG_LEVEL: "info",
      QUORVEL_CODES_PER_ADDRESS_DAILY: "1000000",
      ...env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const output: string[] = [];
  child.stdout?.on("data", (chunk) => output.push(String(chunk)));
  child.stderr?.on("data", (chunk) => output.push(String(chunk)));
  const exited = new Promise<number | null>((resolve) => child.once("exit", (code) => resolve(code)));
  const baseUrl = `http://127.0.0.1:${port}/api/v1`;
  const started = Date.now();
  for (;;) {
    if (child.exitCode !== null) throw new Error(`the service process ended with ${child.exitCode}:\n${output.join("")}`);
    try {
      const response = await fetch(`${baseUrl}/health`);
      if (response.status === 200) break;
    } catch {
      // Not listening yet.
    }
    if (Date.now() - started > 30_000) {
      child.kill("SIGKILL");
      throw new Error(`the service process did not answer within 30 s:\n${output.join("")}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  return {
    baseUrl,
    port,
    child,
    output,
    exited,
    async stop(signal = "SIGTERM") {
      if (child.exitCode === null) child.kill(signal);
      return exited;
    },
  };
}
