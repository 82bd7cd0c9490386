import type { ExpressionBuilder } from "kysely";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { Tables } from "../db/schema.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { offsetOf, pageOf, pagingProperties, type PagingQuery } from "../http/paging.js";
import { mapInSlices } from "../event-loop.js";
import { checkNearNow } from "./time-window.js";
import { buildRecords, loadRecordContext, occurrenceRecordsBetween, startOfToday } from "./record.js";

export const TODO_SCOPES = ["all", "active", "completed", "deleted"] as const;
export const TODO_SORTS = ["manual", "created_asc", "created_desc", "start_asc", "start_desc", "due_asc", "due_desc"] as const;

type Scope = (typeof TODO_SCOPES)[number];
type Sort = (typeof TODO_SORTS)[number];
type TodoFilter = ExpressionBuilder<Tables, "todos">;

function scopeFilter(eb: TodoFilter, userId: string, scope: Scope) {
  const conditions = [eb("user_id", "=", userId)];
  if (scope === "deleted") conditions.push(eb("deleted_at", "is not", null));
  else conditions.push(eb("deleted_at", "is", null));
  if (scope === "active") conditions.push(eb("completed", "=", 0));
  if (scope === "completed") conditions.push(eb("completed", "=", 1));
  return eb.and(conditions);
}

/** To-dos the user owns or takes part in. */
function memberFilter(eb: TodoFilter, userId: string) {
  return eb.or([
    eb("user_id", "=", userId),
    eb("id", "in", eb.selectFrom("todo_participants").select("todo_participants.todo_id").where("todo_participants.user_id", "=", userId)),
  ]);
}

const DAY = 86_400;
/** Repeating to-dos one day's list reads at most (the first in the manual order). */
export const MAX_REPEATING_PER_DAY = 1_000;

export function registerTodoListRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Querystring: PagingQuery & { scope: Scope; sort: Sort } }>(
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
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const { scope, sort } = request.query;
      const where = (eb: TodoFilter) => scopeFilter(eb, user.id, scope);
      let query = ctx.db.selectFrom("todos").selectAll().where(where);
      const [field, direction] = sort === "manual" ? ["sort_order", "asc"] : sort.split("_");
      if (field === "created") query = query.orderBy("created_at", direction as "asc" | "desc");
      else if (field === "start" || field === "due") {
        const column = field === "start" ? "start_at" : "due_at";
        query = query.orderBy(column, (order) => (direction === "asc" ? order.asc() : order.desc()).nullsLast());
      }
      query = query.orderBy("sort_order").orderBy("id");
      const [rows, count] = await Promise.all([
        query.limit(request.query.page_size).offset(offsetOf(request.query)).execute(),
        ctx.db.selectFrom("todos").select((eb) => eb.fn.countAll<number>().as("total")).where(where).executeTakeFirstOrThrow(),
      ]);
      const items = await buildRecords(ctx.db, user.id, ctx.clock(), rows);
      return ok(pageOf(items, Number(count.total), request.query));
    },
  );

  api.get<{ Querystring: PagingQuery }>(
    "/todos/participating",
    { schema: { querystring: { type: "object", properties: pagingProperties } } },
    async (request) => {
      const { user } = signedIn(request);
      const where = (eb: TodoFilter) =>
        eb.and([
          eb("deleted_at", "is", null),
          eb("user_id", "!=", user.id),
          eb("id", "in", eb.selectFrom("todo_participants").select("todo_participants.todo_id").where("todo_participants.user_id", "=", user.id)),
        ]);
      const [rows, count] = await Promise.all([
        ctx.db
          .selectFrom("todos")
          .selectAll()
          .where(where)
          .orderBy("created_at", "desc")
          .orderBy("id")
          .limit(request.query.page_size)
          .offset(offsetOf(request.query))
          .execute(),
        ctx.db.selectFrom("todos").select((eb) => eb.fn.countAll<number>().as("total")).where(where).executeTakeFirstOrThrow(),
      ]);
      const items = await buildRecords(ctx.db, user.id, ctx.clock(), rows);
      return ok(pageOf(items, Number(count.total), request.query));
    },
  );

  api.get<{ Querystring: { date?: number } }>(
    "/todos/today",
    {
      schema: {
        querystring: { type: "object", properties: { date: { type: "integer", minimum: 0, maximum: 2 ** 40 } } },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const from = request.query.date ?? startOfToday(now, user.timezone);
      checkNearNow(now, from);
      const to = from + DAY;
      const plain = await ctx.db
        .selectFrom("todos")
        .selectAll()
        .where("deleted_at", "is", null)
        .where("repeat_rule", "is", null)
        .where((eb) => memberFilter(eb, user.id))
        .where((eb) =>
          eb.or([
            eb.and([eb("start_at", ">=", from), eb("start_at", "<", to)]),
            eb.and([eb("due_at", ">=", from), eb("due_at", "<", to)]),
            eb.and([eb("start_at", "<", to), eb("due_at", ">=", from)]),
            // Open to-dos whose due time has passed stay on every later day until done.
            eb.and([eb("completed", "=", 0), eb("due_at", "<", from)]),
            eb.and([eb("start_at", "is", null), eb("due_at", "is", null), eb("created_at", ">=", from), eb("created_at", "<", to)]),
          ]),
        )
        .orderBy("start_at", (order) => order.asc().nullsLast())
        .orderBy("sort_order")
        .execute();
      // Only rules that started before the day's end can have an occurrence in it.
      const templates = await ctx.db
        .selectFrom("todos")
        .selectAll()
        .where("deleted_at", "is", null)
        .where("repeat_rule", "is not", null)
        .where((eb) => memberFilter(eb, user.id))
        .where((eb) => eb(eb.fn.coalesce("start_at", "due_at", "created_at"), "<", to))
        .orderBy("sort_order")
        .orderBy("id")
        .limit(MAX_REPEATING_PER_DAY)
        .execute();
      const items = await buildRecords(ctx.db, user.id, now, plain);
      const context = await loadRecordContext(ctx.db, user.id, now, templates);
      const occurrences = await mapInSlices(templates, (template) => occurrenceRecordsBetween(template, context, from, to));
      items.push(...occurrences.flat());
      return ok({ date: from, items, total: items.length });
    },
  );
}
