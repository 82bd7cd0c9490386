import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { okResponse, recordSchema, text, time } from "../http/response-schemas.js";
import { idParams, idText, type IdParams } from "../http/schemas.js";
import { announceLeave, announceNudge, announceParticipantChanges } from "./announce.js";
import { participantIdsSchema } from "./fields.js";
import { claimNudge, leaveTodo, setParticipants } from "./participant-store.js";
import { buildRecord } from "./record.js";
import { todoResponse } from "./record-schema.js";

export function registerParticipantRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.put<IdParams & { Body: { participant_user_ids: string[] } }>(
    "/todos/:id/participants",
    {
      schema: {
        params: idParams,
        body: { type: "object", required: ["participant_user_ids"], properties: { participant_user_ids: participantIdsSchema } },
        response: todoResponse,
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const { todo, change } = await setParticipants(ctx.db, user.id, request.params.id, request.body.participant_user_ids, now);
      await announceParticipantChanges(ctx, todo, user, change);
      return ok(await buildRecord(ctx.db, user.id, now, todo));
    },
  );

  api.post<IdParams>(
    "/todos/:id/leave",
    { schema: { params: idParams, response: okResponse(recordSchema({ todo_id: text, user_id: text, left_at: time })) } },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const todo = await leaveTodo(ctx.db, user.id, request.params.id, now);
      await announceLeave(ctx, todo, user);
      return ok({ todo_id: todo.id, user_id: user.id, left_at: now });
    },
  );

  api.post<{ Params: { id: string; userId: string } }>(
    "/todos/:id/participants/:userId/reminders",
    {
      schema: {
        params: { type: "object", properties: { id: idText, userId: idText } },
        response: okResponse(recordSchema({ todo_id: text, user_id: text, reminded_at: time })),
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const target = request.params.userId;
      const todo = await claimNudge(ctx.db, user.id, request.params.id, target, now);
      await announceNudge(ctx, todo, user, target);
      return ok({ todo_id: todo.id, user_id: target, reminded_at: now });
    },
  );
}
