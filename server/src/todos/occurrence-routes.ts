import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { badRequest, ok, ServiceError } from "../http/envelope.js";
import { isOccurrence } from "./repeat/occurrences.js";
import { loadTodo } from "./access.js";
import { announceUpdate } from "./announce.js";
import { MANUAL_STATUSES } from "./fields.js";
import { checkNearNow } from "./time-window.js";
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
      checkNearNow(now, from, to);
      return ok({ items: occurrenceRecordsBetween(todo, context, from, to) });
    },
  );

  /** Loads a to-do the user owns and checks that `at` is one of its occurrences. */
  async function ownOccurrence(userId: string, todoId: string, at: number) {
    const now = ctx.clock();
    const { todo } = await loadTodo(ctx.db, userId, todoId, "own");
    const context = await loadRecordContext(ctx.db, userId, now, [todo]);
    const schedule = scheduleOf(todo, ownerZone(todo, context));
    if (!schedule || !isOccurrence(schedule, at)) throw new ServiceError(404, "REPEAT_OCCURRENCE_UNAVAILABLE");
    return todo;
  }

  async function saveOccurrence(todoId: string, at: number, change: { completed_at?: number | null; manual_status?: string | null }) {
    const now = ctx.clock();
    await ctx.db
      .insertInto("todo_occurrences")
      .values({ todo_id: todoId, occurrence_at: at, completed_at: null, manual_status: null, ...change, updated_at: now })
      .onConflict((conflict) => conflict.columns(["todo_id", "occurrence_at"]).doUpdateSet({ ...change, updated_at: now }))
      .execute();
  }

  for (const done of [true, false]) {
    api.post<{ Params: { id: string; occurrenceAt: number } }>(
      `/todos/:id/repeat-occurrences/:occurrenceAt/${done ? "complete" : "uncomplete"}`,
      { schema: { params: occurrenceParams } },
      async (request) => {
        const { user } = signedIn(request);
        const at = request.params.occurrenceAt;
        const todo = await ownOccurrence(user.id, request.params.id, at);
        await saveOccurrence(todo.id, at, { completed_at: done ? ctx.clock() : null });
        await announceUpdate(ctx, todo, user);
        const fresh = await loadRecordContext(ctx.db, user.id, ctx.clock(), [todo]);
        return ok(occurrenceRecord(todo, fresh, at));
      },
    );
  }

  api.patch<{ Params: { id: string; occurrenceAt: number }; Body: { manual_status: string | null } }>(
    "/todos/:id/repeat-occurrences/:occurrenceAt",
    {
      schema: {
        params: occurrenceParams,
        body: {
          type: "object",
          required: ["manual_status"],
          properties: { manual_status: { type: ["string", "null"], enum: [...MANUAL_STATUSES, null] } },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const at = request.params.occurrenceAt;
      const todo = await ownOccurrence(user.id, request.params.id, at);
      await saveOccurrence(todo.id, at, { manual_status: request.body.manual_status });
      await announceUpdate(ctx, todo, user);
      const fresh = await loadRecordContext(ctx.db, user.id, ctx.clock(), [todo]);
      return ok(occurrenceRecord(todo, fresh, at));
    },
  );
}
