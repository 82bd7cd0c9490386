import type { ExpressionBuilder } from "kysely";
import type { Database } from "../db/database.js";
import type { Tables, TodoRow } from "../db/schema.js";
import { offsetOf, type PagingQuery } from "../http/paging.js";

export const TODO_SCOPES = ["all", "active", "completed", "deleted"] as const;
export const TODO_SORTS = ["manual", "created_asc", "created_desc", "start_asc", "start_desc", "due_asc", "due_desc"] as const;
export type TodoScope = (typeof TODO_SCOPES)[number];
export type TodoSort = (typeof TODO_SORTS)[number];

/** Repeating to-dos one day's list reads at most (the first in the manual order). */
export const MAX_REPEATING_PER_DAY = 1_000;

type TodoFilter = ExpressionBuilder<Tables, "todos">;

function scopeFilter(eb: TodoFilter, userId: string, scope: TodoScope) {
  const conditions = [eb("user_id", "=", userId)];
  if (scope === "deleted") conditions.push(eb("deleted_at", "is not", null));
  else conditions.push(eb("deleted_at", "is", null));
  if (scope === "active") conditions.push(eb("completed", "=", 0));
  if (scope === "completed") conditions.push(eb("completed", "=", 1));
  return eb.and(conditions);
}

const participatingIds = (eb: TodoFilter, userId: string) =>
  eb.selectFrom("todo_participants").select("todo_participants.todo_id").where("todo_participants.user_id", "=", userId);

/** To-dos the user owns or takes part in, not deleted. */
function memberFilter(eb: TodoFilter, userId: string) {
  return eb.and([eb("deleted_at", "is", null), eb.or([eb("user_id", "=", userId), eb("id", "in", participatingIds(eb, userId))])]);
}

export type Listed = { rows: TodoRow[]; total: number };

/** The user's own to-dos in a scope and order, a page at a time. */
export async function listTodos(db: Database, userId: string, query: PagingQuery & { scope: TodoScope; sort: TodoSort }): Promise<Listed> {
  const where = (eb: TodoFilter) => scopeFilter(eb, userId, query.scope);
  let rows = db.selectFrom("todos").selectAll().where(where);
  const [field, direction] = query.sort === "manual" ? ["sort_order", "asc"] : query.sort.split("_");
  if (field === "created") rows = rows.orderBy("created_at", direction as "asc" | "desc");
  else if (field === "start" || field === "due") {
    const column = field === "start" ? "start_at" : "due_at";
    rows = rows.orderBy(column, (order) => (direction === "asc" ? order.asc() : order.desc()).nullsLast());
  }
  const [page, count] = await Promise.all([
    rows.orderBy("sort_order").orderBy("id").limit(query.page_size).offset(offsetOf(query)).execute(),
    db.selectFrom("todos").select((eb) => eb.fn.countAll<number>().as("total")).where(where).executeTakeFirstOrThrow(),
  ]);
  return { rows: page, total: Number(count.total) };
}

/** Others' to-dos the user takes part in, newest first. */
export async function listParticipating(db: Database, userId: string, paging: PagingQuery): Promise<Listed> {
  const where = (eb: TodoFilter) =>
    eb.and([eb("deleted_at", "is", null), eb("user_id", "!=", userId), eb("id", "in", participatingIds(eb, userId))]);
  const [rows, count] = await Promise.all([
    db.selectFrom("todos").selectAll().where(where).orderBy("created_at", "desc").orderBy("id").limit(paging.page_size).offset(offsetOf(paging)).execute(),
    db.selectFrom("todos").select((eb) => eb.fn.countAll<number>().as("total")).where(where).executeTakeFirstOrThrow(),
  ]);
  return { rows, total: Number(count.total) };
}

/**
 * What a day [from, to) shows: the plain to-dos on it (and open ones whose due time has passed),
 * and the repeating to-dos that may have an occurrence in it (their rule started before its end).
 */
export async function dayTodos(db: Database, userId: string, from: number, to: number): Promise<{ plain: TodoRow[]; templates: TodoRow[] }> {
  const [plain, templates] = await Promise.all([
    db
      .selectFrom("todos")
      .selectAll()
      .where("repeat_rule", "is", null)
      .where((eb) => memberFilter(eb, userId))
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
      .execute(),
    db
      .selectFrom("todos")
      .selectAll()
      .where("repeat_rule", "is not", null)
      .where((eb) => memberFilter(eb, userId))
      .where((eb) => eb(eb.fn.coalesce("start_at", "due_at", "created_at"), "<", to))
      .orderBy("sort_order")
      .orderBy("id")
      .limit(MAX_REPEATING_PER_DAY)
      .execute(),
  ]);
  return { plain, templates };
}
