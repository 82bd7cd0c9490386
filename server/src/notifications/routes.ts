import crypto from "node:crypto";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { resolveSession, signedIn, type RouteConfig } from "../http/auth.js";
import { failureEnvelope, ok, ServiceError, unauthorized } from "../http/envelope.js";
import { toServiceError } from "../http/errors.js";
import { pageOf, pagingProperties, type PagingQuery } from "../http/paging.js";
import { nullableTime, okResponse, pageSchema, recordSchema, text, time } from "../http/response-schemas.js";
import { idParams, type IdParams } from "../http/schemas.js";
import { notificationRecord } from "./notifier.js";
import { listNotifications, markRead } from "./store.js";

const notificationSchema = recordSchema({
  id: text,
  kind: text,
  title: text,
  content: text,
  payload: { type: "object", additionalProperties: true },
  created_at: time,
  read_at: nullableTime,
});

export function registerNotificationRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Querystring: PagingQuery }>(
    "/notifications",
    { schema: { querystring: { type: "object", properties: pagingProperties }, response: okResponse(pageSchema(notificationSchema)) } },
    async (request) => {
      const { rows, total } = await listNotifications(ctx.db, signedIn(request).user.id, request.query);
      return ok(pageOf(rows.map(notificationRecord), total, request.query));
    },
  );

  api.post<IdParams>("/notifications/:id/read", { schema: { params: idParams, response: okResponse(notificationSchema) } }, async (request) =>
    ok(notificationRecord(await markRead(ctx.db, signedIn(request).user.id, request.params.id, ctx.clock()))),
  );

  const socketAccess: RouteConfig = { access: "socket" };
  api.get<{ Querystring: { token?: string } }>(
    "/ws",
    {
      websocket: true,
      config: socketAccess,
      schema: { querystring: { type: "object", properties: { token: { type: "string", maxLength: 256 } } } },
      // The browser's socket cannot send headers, so the session token comes in the query.
      preValidation: async (request, reply) => {
        try {
          const token = request.query.token?.trim();
          if (!token) throw unauthorized("UNAUTHORIZED");
          // A process that cannot hear other processes' pushes, or is stopping, sends sockets elsewhere.
          if (!ctx.pushes.ready || ctx.lifecycle.draining) throw new ServiceError(503, "NOT_READY");
          request.auth = await resolveSession(ctx, token);
        } catch (error) {
          const failure = error instanceof ServiceError ? error : toServiceError(error as Error, request);
          await reply.status(failure.status).send(failureEnvelope(failure));
        }
      },
    },
    (socket, request) => {
      const { user, session } = signedIn(request);
      ctx.hub.add(user.id, session, socket);
      // Incoming messages carry nothing the service needs; the socket only pushes.
      socket.on("message", () => undefined);
      socket.send(
        JSON.stringify({ type: "session.ready", event_id: crypto.randomUUID(), created_at: ctx.clock(), data: { user_id: user.id } }),
      );
    },
  );
}
