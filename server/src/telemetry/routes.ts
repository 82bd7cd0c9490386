import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { okResponse, recordSchema, text } from "../http/response-schemas.js";
import { storeEvent, storeIntentAttempt } from "./store.js";

const open: RouteConfig = { access: "open" };
const MINUTE = 60;
/** An analytics record is a name and a few properties; the cap keeps a flood from filling the disk fast. */
export const EVENT_BODY_LIMIT_BYTES = 16 * 1024;

/** The analytics sink and the assistant's trace sink: they store what they receive, as received, within their limits. */
export function registerTelemetryRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.post<{ Body: Record<string, unknown> & { event_name: string; session_id?: string } }>(
    "/events",
    {
      config: open,
      bodyLimit: EVENT_BODY_LIMIT_BYTES,
      schema: {
        body: {
          type: "object",
          required: ["event_name"],
          properties: { event_name: { type: "string", minLength: 1, maxLength: 100 }, session_id: { type: "string", maxLength: 128 } },
        },
        response: okResponse(recordSchema({ session_id: text })),
      },
    },
    async (request) => {
      // Signed-in callers are counted each on their own, so colleagues behind one address do not share a limit.
      const caller = request.auth ? `user:${request.auth.user.id}` : `address:${request.ip}`;
      await ctx.counters.takeOrRefuse(`events:${caller}`, ctx.limits.eventsPerMinute, MINUTE, ctx.clock());
      return ok(await storeEvent(ctx.db, request.auth?.user.id ?? null, request.body, ctx.clock()));
    },
  );

  api.post<{ Body: Record<string, unknown> & { session_id?: string } }>(
    "/ai/intent-attempts",
    {
      bodyLimit: 256 * 1024,
      schema: {
        body: { type: "object", properties: { session_id: { type: ["string", "null"], maxLength: 128 } } },
        response: okResponse(recordSchema({ session_id: text, attempt_id: text })),
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      await ctx.counters.takeOrRefuse(`traces:user:${user.id}`, ctx.limits.tracesPerMinute, MINUTE, ctx.clock());
      return ok(await storeIntentAttempt(ctx.db, user.id, request.body, ctx.clock()));
    },
  );
}
