import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { UserRow } from "../db/schema.js";
import { signedIn } from "../http/auth.js";
import { badRequest, ok } from "../http/envelope.js";
import { okResponse, recordSchema } from "../http/response-schemas.js";
import { idText } from "../http/schemas.js";
import { loadTodo } from "./access.js";
import { announceUpdate } from "./announce.js";
import { MANUAL_STATUSES } from "./fields.js";
import { changeOccurrence, type OccurrenceChange } from "./occurrence-store.js";
import { loadRecordContext, occurrenceRecord, occurrenceRecordsBetween, ownerZone, startOfToday } from "./record.js";
import { todoResponse, todoSchema } from "./record-schema.js";
import { checkNearNow } from "./time-window.js";

const DAY = 86_400;
const MAX_WINDOW = 366 * DAY;
const instant = { type: "integer", minimum: 0, maximum: 2 ** 40 } as const;

const occurrenceParams = { type: "object", properties: { id: idText, occurrenceAt: instant } } as const;
type OccurrenceParams = { Params: { id: string; occurrenceAt: number } };

export function registerOccurrenceRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Params: { id: string }; Querystring: { start_at?: number; end_at?: number } }>(
    "/todos/:id/repeat-occurrences",
    {
      schema: {
        querystring: { type: "object", properties: { start_at: instant, end_at: instant } },
        response: okResponse(recordSchema({ items: { type: "array", items: todoSchema } })),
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

  /** Saves the change, tells the other members, and answers the occurrence as it is now. */
  async function answerChange(user: UserRow, params: OccurrenceParams["Params"], change: OccurrenceChange) {
    const todo = await changeOccurrence(ctx.db, user.id, params.id, params.occurrenceAt, change, ctx.clock());
    await announceUpdate(ctx, todo, user);
    return ok(occurrenceRecord(todo, await loadRecordContext(ctx.db, user.id, ctx.clock(), [todo]), params.occurrenceAt));
  }

  for (const done of [true, false]) {
    api.post<OccurrenceParams>(
      `/todos/:id/repeat-occurrences/:occurrenceAt/${done ? "complete" : "uncomplete"}`,
      { schema: { params: occurrenceParams, response: todoResponse } },
      (request) => answerChange(signedIn(request).user, request.params, { completed_at: done ? ctx.clock() : null }),
    );
  }

  api.patch<OccurrenceParams & { Body: { manual_status: string | null } }>(
    "/todos/:id/repeat-occurrences/:occurrenceAt",
    {
      schema: {
        params: occurrenceParams,
        body: {
          type: "object",
          required: ["manual_status"],
          properties: { manual_status: { type: ["string", "null"], enum: [...MANUAL_STATUSES, null] } },
        },
        response: todoResponse,
      },
    },
    (request) => answerChange(signedIn(request).user, request.params, { manual_status: request.body.manual_status }),
  );
}
