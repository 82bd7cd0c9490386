import type { FastifyInstance } from "fastify";
import type { AppContext } from "./context.js";

/** Longest wait for running requests after SIGTERM; past it the process exits anyway (code 1). */
export const DRAIN_LIMIT_MS = 10_000;

/**
 * Stops the service the way a load balancer expects: /health answers not ready at once, the
 * listening socket closes (a request arriving on a kept-alive connection is answered 503), the
 * web sockets close with 1001 so pages reconnect to another process, and running requests finish.
 * Resolves with the exit code: 0 when everything finished within the limit.
 */
export async function drain(app: FastifyInstance, ctx: AppContext, limitMs = DRAIN_LIMIT_MS): Promise<number> {
  ctx.lifecycle.draining = true;
  let timer: NodeJS.Timeout | undefined;
  const overdue = new Promise<"overdue">((resolve) => {
    timer = setTimeout(() => resolve("overdue"), limitMs);
  });
  // Closing the server ends the connections idle at that moment; one whose request finishes later
  // would stay open until its keep-alive timeout, so idle connections are ended as they appear.
  const idleSweep = setInterval(() => app.server.closeIdleConnections(), 50);
  const outcome = await Promise.race([app.close().then(() => "closed" as const), overdue]);
  clearInterval(idleSweep);
  clearTimeout(timer);
  if (outcome === "overdue") {
    app.log.warn(`[server] requests still running after ${limitMs} ms; stopping anyway`);
    return 1;
  }
  return 0;
}
