import { sql } from "kysely";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "./context.js";
import type { RouteConfig } from "./http/auth.js";
import { ok, ServiceError } from "./http/envelope.js";

/** Lets start-up scripts wait until the service answers and its database is reachable. */
export function registerHealthRoute(api: FastifyInstance, ctx: AppContext): void {
  const open: RouteConfig = { access: "open" };
  api.get("/health", { config: open }, async () => {
    await sql`SELECT 1`.execute(ctx.db);
    // A load balancer stops sending requests and sockets to a process that would miss pushes or is stopping.
    if (ctx.lifecycle.draining) throw new ServiceError(503, "NOT_READY", "the service is stopping");
    if (!ctx.pushes.ready) throw new ServiceError(503, "NOT_READY", "not listening for pushes");
    return ok({ status: "ok", mode: ctx.config.mode, time: ctx.clock() });
  });
}
