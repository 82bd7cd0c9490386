import type { FastifyBaseLogger } from "fastify";
import type { Usage } from "./source.js";

/** What one chat completion leaves in the log: never its messages, answer or any key. */
export interface CallRecord {
  user: string;
  agent: string;
  model: string;
  durationMs: number;
  usage: Usage | null;
  /** "ok", "client_closed", "stream_failed" or the service code the call was refused with. */
  outcome: string;
}

export function logCall(log: FastifyBaseLogger, record: CallRecord): void {
  log.info({ aiCall: record }, `[ai] chat completion ${record.agent} ${record.outcome}`);
}
