import crypto from "node:crypto";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { ok } from "../http/envelope.js";

const open: RouteConfig = { access: "open" };
const MINUTE = 60;
/** An analytics record is a name and a few properties; the cap keeps a flood from filling the disk fast. */
export const EVENT_BODY_LIMIT_BYTES = 16 * 1024;

function sessionIdOr(given: unknown, prefix: string): string {
  return typeof given === "string" && given.trim() ? given.trim() : `${prefix}${crypto.randomUUID()}`;
}

/** The analytics sink and the assistant's trace sink: they store what they receive, as received. */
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
      },
    },
    async (request) => {
      // Signed-in callers are counted each on their own, so colleagues behind one address do not share a limit.
      const caller = request.auth ? `user:${request.auth.user.id}` : `address:${request.ip}`;
      await ctx.counters.takeOrRefuse(`events:${caller}`, ctx.limits.eventsPerMinute, MINUTE, ctx.clock());
      const sessionId = sessionIdOr(request.body.session_id, "as_");
      await ctx.db
        .insertInto("analytics_events")
        .values({
          id: crypto.randomUUID(),
          session_id: sessionId,
          // Only a valid session names the user; a user_id inside the body is the client's claim and stays in the payload.
          user_id: request.auth?.user.id ?? null,
          event_name: request.body.event_name,
          payload: JSON.stringify(request.body),
          received_at: ctx.clock(),
        })
        .execute();
      return ok({ session_id: sessionId });
    },
  );

  api.post<{ Body: Record<string, unknown> & { session_id?: string } }>(
    "/ai/intent-attempts",
    {
      bodyLimit: 256 * 1024,
      schema: { body: { type: "object", properties: { session_id: { type: ["string", "null"], maxLength: 128 } } } },
    },
    async (request) => {
      const { user } = signedIn(request);
      await ctx.counters.takeOrRefuse(`traces:user:${user.id}`, ctx.limits.tracesPerMinute, MINUTE, ctx.clock());
      const sessionId = sessionIdOr(request.body.session_id, "");
      const attemptId = crypto.randomUUID();
      const payload = { ...request.body };
      // A parent must be one of this user's own attempts; anything else would link into another account's trace.
      if (payload.parent_attempt_id !== undefined && payload.parent_attempt_id !== null) {
        const parent =
          typeof payload.parent_attempt_id === "string"
            ? await ctx.db
                .selectFrom("intent_attempts")
                .select("id")
                .where("id", "=", payload.parent_attempt_id)
                .where("user_id", "=", user.id)
                .executeTakeFirst()
            : undefined;
        if (!parent) payload.parent_attempt_id = null;
      }
      await ctx.db
        .insertInto("intent_attempts")
        .values({ id: attemptId, session_id: sessionId, user_id: user.id, payload: JSON.stringify(payload), received_at: ctx.clock() })
        .execute();
      return ok({ session_id: sessionId, attempt_id: attemptId });
    },
  );
}
