import crypto from "node:crypto";
import type { FastifyBaseLogger } from "fastify";
import { sql } from "kysely";
import pg from "pg";
import type { Database } from "../db/database.js";
import { readPushMessage, type PushBus, type PushMessage, type PushReceiver } from "./push-bus.js";

export const PUSH_CHANNEL = "quorvel_push";

export interface ReconnectDelays {
  /** Wait before the first attempt to listen again after a drop. */
  firstMs: number;
  /** The wait doubles after each failed attempt up to this. */
  maxMs: number;
}

const DEFAULT_DELAYS: ReconnectDelays = { firstMs: 250, maxMs: 10_000 };

/**
 * Pushes across service processes on one PostgreSQL database: publishing is a NOTIFY on one
 * channel through the pool; each process keeps one connection of its own that LISTENs on it and
 * hands every message to the receiver. A dropped listening connection is opened again with a
 * doubling wait; until it is back the bus is not ready.
 */
export class PostgresPushBus implements PushBus {
  private listener: pg.Client | null = null;
  private closed = false;
  private retryTimer: NodeJS.Timeout | null = null;
  private nextDelayMs: number;
  /** Names the listening connection in pg_stat_activity, so an operator can tell the processes apart. */
  readonly listenerName = `quorvel-push-${process.pid}-${crypto.randomUUID().slice(0, 8)}`;

  constructor(
    private readonly url: string,
    private readonly db: Database,
    private readonly receive: PushReceiver,
    private readonly log: FastifyBaseLogger,
    private readonly delays: ReconnectDelays = DEFAULT_DELAYS,
  ) {
    this.nextDelayMs = delays.firstMs;
  }

  get ready(): boolean {
    return this.listener !== null;
  }

  /** Starts listening; a first failure is retried in the background like a later drop. */
  async start(): Promise<void> {
    try {
      await this.listen();
    } catch (error) {
      this.log.error({ err: error }, "[push] cannot listen for pushes; retrying");
      this.scheduleRetry();
    }
  }

  async publish(message: PushMessage): Promise<void> {
    await sql`SELECT pg_notify(${PUSH_CHANNEL}, ${JSON.stringify(message)})`.execute(this.db);
  }

  async close(): Promise<void> {
    this.closed = true;
    if (this.retryTimer) clearTimeout(this.retryTimer);
    const listener = this.listener;
    this.listener = null;
    await listener?.end().catch(() => undefined);
  }

  private async listen(): Promise<void> {
    const client = new pg.Client({ connectionString: this.url, application_name: this.listenerName });
    client.on("notification", (notice) => {
      if (notice.channel !== PUSH_CHANNEL || !notice.payload) return;
      const message = readPushMessage(notice.payload);
      if (message) this.receive(message);
    });
    client.on("error", (error) => this.lost(client, error));
    client.on("end", () => this.lost(client));
    try {
      await client.connect();
      await client.query(`LISTEN ${PUSH_CHANNEL}`);
    } catch (error) {
      client.removeAllListeners();
      client.on("error", () => undefined);
      await client.end().catch(() => undefined);
      throw error;
    }
    if (this.closed) {
      await client.end().catch(() => undefined);
      return;
    }
    this.listener = client;
    this.nextDelayMs = this.delays.firstMs;
    this.log.info("[push] listening for pushes from every service process");
  }

  private lost(client: pg.Client, error?: Error): void {
    if (this.listener !== client) return;
    this.listener = null;
    client.removeAllListeners();
    client.on("error", () => undefined);
    client.end().catch(() => undefined);
    if (this.closed) return;
    this.log.error({ err: error }, "[push] the listening connection dropped; not ready until it is back");
    this.scheduleRetry();
  }

  private scheduleRetry(): void {
    if (this.closed || this.retryTimer) return;
    const delay = this.nextDelayMs;
    this.nextDelayMs = Math.min(this.nextDelayMs * 2, this.delays.maxMs);
    this.retryTimer = setTimeout(() => {
      this.retryTimer = null;
      this.listen().catch((error: unknown) => {
        this.log.warn({ err: error }, `[push] listening again failed; next try in ${this.nextDelayMs} ms`);
        this.scheduleRetry();
      });
    }, delay);
    this.retryTimer.unref();
  }
}
