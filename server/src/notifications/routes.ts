import crypto from "node:crypto";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { resolveSession, signedIn, type RouteConfig } from "../http/auth.js";
import { failureEnvelope, notFound, ok, ServiceError, unauthorized } from "../http/envelope.js";
import { toServiceError } from "../http/errors.js";
import { offsetOf, pageOf, pagingProperties, type PagingQuery } from "../http/paging.js";
import { notificationRecord } from "./notifier.js";

export function registerNotificationRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Querystring: PagingQuery }>(
    "/notifications",
    { schema: { querystring: { type: "object", properties: pagingProperties } } },
    async (request) => {
      const { user } = signedIn(request);
      const [rows, count] = await Promise.all([
        ctx.db
          .selectFrom("notifications")
          .selectAll()
          .where("user_id", "=", user.id)
          .orderBy("created_at", "desc")
          .orderBy("id")
          .limit(request.query.page_size)
          .offset(offsetOf(request.query))
          .execute(),
        ctx.db
          .selectFrom("notifications")
          .select((eb) => eb.fn.countAll<number>().as("total"))
          .where("user_id", "=", user.id)
          .executeTakeFirstOrThrow(),
      ]);
      return ok(pageOf(rows.map(notificationRecord), Number(count.total), request.query));
    },
  );

  const idParams = { type: "object", properties: { id: { type: "string", maxLength: 64 } } } as const;
  api.post<{ Params: { id: string } }>("/notifications/:id/read", { schema: { params: idParams } }, async (request) => {
    const { user } = signedIn(request);
    const row = await ctx.db
      .selectFrom("notifications")
      .selectAll()
      .where("id", "=", request.params.id)
      .where("user_id", "=", user.id)
      .executeTakeFirst();
    if (!row) throw notFound("notification");
    // Reading twice keeps the first read time.
    const readAt = row.read_at ?? ctx.clock();
    if (row.read_at === null) {
      await ctx.db.updateTable("notifications").set({ read_at: readAt }).where("id", "=", row.id).execute();
    }
    return ok(notificationRecord({ ...row, read_at: readAt }));
  });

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
