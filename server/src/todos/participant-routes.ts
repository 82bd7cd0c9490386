import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { badRequest, forbidden, notFound, ok, tooManyRequests } from "../http/envelope.js";
import { loadTodo } from "./access.js";
import { announceLeave, announceNudge, announceParticipantChanges } from "./announce.js";
import { participantIdsSchema } from "./fields.js";
import { checkParticipantIds, participantIds, replaceParticipants } from "./participant-store.js";
import { buildRecord } from "./record.js";

/** The same member reminds the same participant of a to-do at most this often. */
export const NUDGE_INTERVAL_SECONDS = 30 * 60;

export function registerParticipantRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.put<{ Params: { id: string }; Body: { participant_user_ids: string[] } }>(
    "/todos/:id/participants",
    {
      schema: {
        body: { type: "object", required: ["participant_user_ids"], properties: { participant_user_ids: participantIdsSchema } },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const { todo, change } = await ctx.db.transaction().execute(async (trx) => {
        const { todo } = await loadTodo(trx, user.id, request.params.id, "own");
        const ids = await checkParticipantIds(trx, user.id, request.body.participant_user_ids);
        const change = await replaceParticipants(trx, todo.id, ids, now);
        if (change.added.length + change.removed.length === 0) return { todo, change };
        await trx.updateTable("todos").set({ updated_at: now }).where("id", "=", todo.id).execute();
        return { todo: { ...todo, updated_at: now }, change };
      });
      await announceParticipantChanges(ctx, todo, user, change);
      return ok(await buildRecord(ctx.db, user.id, now, todo));
    },
  );

  api.post<{ Params: { id: string } }>(
    "/todos/:id/leave",
    { schema: { params: { type: "object", properties: { id: { type: "string", maxLength: 64 } } } } },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const todo = await ctx.db.transaction().execute(async (trx) => {
        const { todo, role } = await loadTodo(trx, user.id, request.params.id, "view");
        if (role === "owner") throw forbidden("the owner cannot leave their own to-do");
        await trx.deleteFrom("todo_participants").where("todo_id", "=", todo.id).where("user_id", "=", user.id).execute();
        await trx.updateTable("todos").set({ updated_at: now }).where("id", "=", todo.id).execute();
        return { ...todo, updated_at: now };
      });
      await announceLeave(ctx, todo, user);
      return ok({ todo_id: todo.id, user_id: user.id, left_at: now });
    },
  );

  const reminderParams = {
    type: "object",
    properties: { id: { type: "string", maxLength: 64 }, userId: { type: "string", maxLength: 64 } },
  } as const;
  api.post<{ Params: { id: string; userId: string } }>(
    "/todos/:id/participants/:userId/reminders",
    { schema: { params: reminderParams } },
    async (request) => {
      const { user } = signedIn(request);
      const { todo } = await loadTodo(ctx.db, user.id, request.params.id, "edit");
      const target = request.params.userId;
      if (target === user.id) throw badRequest("INVALID_REQUEST", "cannot remind yourself");
      if (!(await participantIds(ctx.db, todo.id)).includes(target)) throw notFound("participant");
      const now = ctx.clock();
      // Claim the reminder slot first, so two quick requests cannot both send.
      const claimed = await ctx.db
        .insertInto("todo_nudges")
        .values({ todo_id: todo.id, from_user_id: user.id, to_user_id: target, created_at: now })
        .onConflict((conflict) =>
          conflict
            .columns(["todo_id", "from_user_id", "to_user_id"])
            .doUpdateSet({ created_at: now })
            .where("todo_nudges.created_at", "<=", now - NUDGE_INTERVAL_SECONDS),
        )
        .executeTakeFirst();
      if (Number(claimed.numInsertedOrUpdatedRows ?? 0) === 0) throw tooManyRequests("REMINDER_COOLDOWN");
      await announceNudge(ctx, todo, user, target);
      return ok({ todo_id: todo.id, user_id: target, reminded_at: now });
    },
  );
}
