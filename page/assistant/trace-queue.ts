// Sends the trace of each run to "/ai/intent-attempts", one report after another, silently: a
// report that fails is dropped. The service's answer names the attempt, which the next report of
// the same session gives as its previous attempt.
import { INTENT_ATTEMPTS_PATH } from './trace-report';

export const TRACE_REPORT_TIMEOUT_MS = 5000;

export interface TraceStore {
  traceSessionId: string;
  traceLastAttemptIdsBySession: Record<string, string>;
}

export interface TraceQueueDeps {
  store: TraceStore;
  token: () => string | null;
  post: (path: string, body: unknown, timeoutMs: number) => Promise<unknown>;
}

const text = (value: unknown) => (typeof value === 'string' ? value.trim() : '');

export class TraceQueue {
  private tail: Promise<void> = Promise.resolve();

  constructor(private readonly deps: TraceQueueDeps) {}

  /** Queues a report; the body is built when its turn comes, so it names the latest previous attempt. */
  queueTraceReport(body: Record<string, unknown> | (() => Record<string, unknown>)): Promise<void> {
    const run = this.tail.then(() => this.send(typeof body === 'function' ? body() : body));
    this.tail = run;
    return run;
  }

  /** The last attempt id recorded for a session, or null. */
  lastAttemptId(sessionId: string): string | null {
    return this.deps.store.traceLastAttemptIdsBySession[sessionId] || null;
  }

  private async send(body: Record<string, unknown>): Promise<void> {
    const token = this.deps.token();
    if (!token) return;
    let answer: unknown;
    try {
      answer = await this.deps.post(INTENT_ATTEMPTS_PATH, body, TRACE_REPORT_TIMEOUT_MS);
    } catch {
      return;
    }
    if (answer === null || typeof answer !== 'object') return;
    const { session_id: answeredSession, attempt_id: answeredAttempt } = answer as Record<string, unknown>;
    const sessionId = text(answeredSession);
    const attemptId = text(answeredAttempt);
    const sent = text(body.session_id);
    if (!sessionId || !attemptId || (sent && sent !== sessionId)) return;
    const { store } = this.deps;
    store.traceSessionId = sessionId;
    store.traceLastAttemptIdsBySession = { ...store.traceLastAttemptIdsBySession, [sessionId]: attemptId };
  }
}
