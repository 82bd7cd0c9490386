import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { mapInSlices } from "../event-loop.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { pageOf, pagingProperties, type PagingQuery } from "../http/paging.js";
import { okResponse, pageSchema, recordSchema, time } from "../http/response-schemas.js";
import { dayTodos, listParticipating, listTodos, TODO_SCOPES, TODO_SORTS, type TodoScope, type TodoSort } from "./list-store.js";
import { buildRecords, loadRecordContext, occurrenceRecordsBetween, startOfToday } from "./record.js";
import { todoSchema } from "./record-schema.js";
import { checkNearNow } from "./time-window.js";

const DAY = 86_400;
const todoPage = okResponse(pageSchema(todoSchema));

export function registerTodoListRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Querystring: PagingQuery & { scope: TodoScope; sort: TodoSort } }>(
    "/todos",
    {
      schema: {
        querystring: {
          type: "object",
          properties: {
            ...pagingProperties,
            scope: { type: "string", enum: [...TODO_SCOPES], default: "all" },
            sort: { type: "string", enum: [...TODO_SORTS], default: "manual" },
          },
        },
        response: todoPage,
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const { rows, total } = await listTodos(ctx.db, user.id, request.query);
      return ok(pageOf(await buildRecords(ctx.db, user.id, ctx.clock(), rows), total, request.query));
    },
  );

  api.get<{ Querystring: PagingQuery }>(
    "/todos/participating",
    { schema: { querystring: { type: "object", properties: pagingProperties }, response: todoPage } },
    async (request) => {
      const { user } = signedIn(request);
      const { rows, total } = await listParticipating(ctx.db, user.id, request.query);
      return ok(pageOf(await buildRecords(ctx.db, user.id, ctx.clock(), rows), total, request.query));
    },
  );

  api.get<{ Querystring: { date?: number } }>(
    "/todos/today",
    {
      schema: {
        querystring: { type: "object", properties: { date: { type: "integer", minimum: 0, maximum: 2 ** 40 } } },
        response: okResponse(recordSchema({ date: time, items: { type: "array", items: todoSchema }, total: { type: "integer" } })),
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const from = request.query.date ?? startOfToday(now, user.timezone);
      checkNearNow(now, from);
      const to = from + DAY;
      const { plain, templates } = await dayTodos(ctx.db, user.id, from, to);
      const items = await buildRecords(ctx.db, user.id, now, plain);
      const context = await loadRecordContext(ctx.db, user.id, now, templates);
      const occurrences = await mapInSlices(templates, (template) => occurrenceRecordsBetween(template, context, from, to));
      items.push(...occurrences.flat());
      return ok({ date: from, items, total: items.length });
    },
  );
}
