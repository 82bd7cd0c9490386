import { sql } from "kysely";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "./context.js";
import type { RouteConfig } from "./http/auth.js";
import { ok } from "./http/envelope.js";

/** Lets start-up scripts wait until the service answers and its database is reachable. */
export function registerHealthRoute(api: FastifyInstance, ctx: AppContext): void {
  const open: RouteConfig = { access: "open" };
  api.get("/health", { config: open }, async () => {
    await sql`SELECT 1`.execute(ctx.db);
    return ok({ status: "ok", mode: ctx.config.mode, time: ctx.clock() });
  });
}
