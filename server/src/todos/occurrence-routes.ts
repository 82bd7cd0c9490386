import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { badRequest, ok, ServiceError } from "../http/envelope.js";
import { isOccurrence } from "./repeat/occurrences.js";
import { loadTodo } from "./access.js";
import { announceUpdate } from "./announce.js";
import { loadRecordContext, occurrenceRecord, occurrenceRecordsBetween, ownerZone, scheduleOf, startOfToday } from "./record.js";

const DAY = 86_400;
const MAX_WINDOW = 366 * DAY;

const occurrenceParams = {
  type: "object",
  properties: {
    id: { type: "string", maxLength: 64 },
    occurrenceAt: { type: "integer", minimum: 0, maximum: 2 ** 40 },
  },
} as const;

export function registerOccurrenceRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Params: { id: string }; Querystring: { start_at?: number; end_at?: number } }>(
    "/todos/:id/repeat-occurrences",
    {
      schema: {
        querystring: {
          type: "object",
          properties: {
            start_at: { type: "integer", minimum: 0, maximum: 2 ** 40 },
            end_at: { type: "integer", minimum: 0, maximum: 2 ** 40 },
          },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const { todo } = await loadTodo(ctx.db, user.id, request.params.id, "view");
      const context = await loadRecordContext(ctx.db, user.id, now, [todo]);
      const from = request.query.start_at ?? startOfToday(now, ownerZone(todo, context));
      const to = request.query.end_at ?? from + 30 * DAY;
      if (to < from || to - from > MAX_WINDOW) throw badRequest("INVALID_REQUEST", "the window must be at most 366 days");
      return ok({ items: occurrenceRecordsBetween(todo, context, from, to) });
    },
  );

  for (const done of [true, false]) {
    api.post<{ Params: { id: string; occurrenceAt: number } }>(
      `/todos/:id/repeat-occurrences/:occurrenceAt/${done ? "complete" : "uncomplete"}`,
      { schema: { params: occurrenceParams } },
      async (request) => {
        const { user } = signedIn(request);
        const now = ctx.clock();
        const at = request.params.occurrenceAt;
        const { todo } = await loadTodo(ctx.db, user.id, request.params.id, "own");
        const context = await loadRecordContext(ctx.db, user.id, now, [todo]);
        const schedule = scheduleOf(todo, ownerZone(todo, context));
        if (!schedule || !isOccurrence(schedule, at)) throw new ServiceError(404, "REPEAT_OCCURRENCE_UNAVAILABLE");
        const completedAt = done ? now : null;
        await ctx.db
          .insertInto("todo_occurrences")
          .values({ todo_id: todo.id, occurrence_at: at, completed_at: completedAt, manual_status: null, updated_at: now })
          .onConflict((conflict) =>
            conflict.columns(["todo_id", "occurrence_at"]).doUpdateSet({ completed_at: completedAt, updated_at: now }),
          )
          .execute();
        const fresh = await loadRecordContext(ctx.db, user.id, now, [todo]);
        await announceUpdate(ctx, todo, user);
        return ok(occurrenceRecord(todo, fresh, at));
      },
    );
  }
}
