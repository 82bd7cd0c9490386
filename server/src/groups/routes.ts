import crypto from "node:crypto";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { Executor } from "../db/database.js";
import type { TodoGroupRow } from "../db/schema.js";
import { signedIn } from "../http/auth.js";
import { conflict, notFound, ok } from "../http/envelope.js";
import { requiredText } from "../http/text.js";
import { offsetOf, pageOf, pagingProperties, type PagingQuery } from "../http/paging.js";
import { ORDER_STEP } from "../ordering.js";

export function groupRecord(row: TodoGroupRow) {
  return {
    id: row.id,
    name: row.name,
    is_default: row.is_default === 1,
    sort_order: row.sort_order,
    created_at: row.created_at,
    updated_at: row.updated_at,
    deleted_at: row.deleted_at,
  };
}

const nameBody = {
  type: "object",
  required: ["name"],
  properties: { name: { type: "string", maxLength: 50 } },
} as const;
const idParams = { type: "object", properties: { id: { type: "string", maxLength: 64 } } } as const;

const cleanName = (name: string) => requiredText(name, "name");

async function ownGroup(db: Executor, userId: string, id: string): Promise<TodoGroupRow> {
  const group = await db
    .selectFrom("todo_groups")
    .selectAll()
    .where("id", "=", id)
    .where("user_id", "=", userId)
    .where("deleted_at", "is", null)
    .executeTakeFirst();
  if (!group) throw notFound("group");
  return group;
}

async function checkNameFree(db: Executor, userId: string, name: string, exceptId?: string): Promise<void> {
  let query = db
    .selectFrom("todo_groups")
    .select("id")
    .where("user_id", "=", userId)
    .where("name", "=", name)
    .where("deleted_at", "is", null);
  if (exceptId) query = query.where("id", "!=", exceptId);
  if (await query.executeTakeFirst()) throw conflict("GROUP_NAME_EXISTS");
}

export function registerGroupRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Querystring: PagingQuery }>(
    "/todo-groups",
    { schema: { querystring: { type: "object", properties: pagingProperties } } },
    async (request) => {
      const { user } = signedIn(request);
      const [rows, count] = await Promise.all([
        ctx.db
          .selectFrom("todo_groups")
          .selectAll()
          .where("user_id", "=", user.id)
          .where("deleted_at", "is", null)
          .orderBy("is_default", "desc")
          .orderBy("sort_order")
          .orderBy("id")
          .limit(request.query.page_size)
          .offset(offsetOf(request.query))
          .execute(),
        ctx.db
          .selectFrom("todo_groups")
          .select((eb) => eb.fn.countAll<number>().as("total"))
          .where("user_id", "=", user.id)
          .where("deleted_at", "is", null)
          .executeTakeFirstOrThrow(),
      ]);
      return ok(pageOf(rows.map(groupRecord), Number(count.total), request.query));
    },
  );

  api.post<{ Body: { name: string } }>("/todo-groups", { schema: { body: nameBody } }, async (request) => {
    const { user } = signedIn(request);
    const name = cleanName(request.body.name);
    const now = ctx.clock();
    const group = await ctx.db.transaction().execute(async (trx) => {
      await checkNameFree(trx, user.id, name);
      const last = await trx
        .selectFrom("todo_groups")
        .select((eb) => eb.fn.max<number>("sort_order").as("last"))
        .where("user_id", "=", user.id)
        .executeTakeFirst();
      const row: TodoGroupRow = {
        id: crypto.randomUUID(),
        user_id: user.id,
        name,
        is_default: 0,
        sort_order: Number(last?.last ?? 0) + ORDER_STEP,
        created_at: now,
        updated_at: now,
        deleted_at: null,
      };
      await trx.insertInto("todo_groups").values(row).execute();
      return row;
    });
    return ok(groupRecord(group));
  });

  for (const method of ["put", "patch"] as const) {
    api[method]<{ Params: { id: string }; Body: { name: string } }>(
      "/todo-groups/:id",
      { schema: { params: idParams, body: nameBody } },
      async (request) => {
        const { user } = signedIn(request);
        const name = cleanName(request.body.name);
        const now = ctx.clock();
        const group = await ctx.db.transaction().execute(async (trx) => {
          const group = await ownGroup(trx, user.id, request.params.id);
          await checkNameFree(trx, user.id, name, group.id);
          await trx.updateTable("todo_groups").set({ name, updated_at: now }).where("id", "=", group.id).execute();
          return { ...group, name, updated_at: now };
        });
        return ok(groupRecord(group));
      },
    );
  }

  api.delete<{ Params: { id: string } }>("/todo-groups/:id", { schema: { params: idParams } }, async (request) => {
    const { user } = signedIn(request);
    const now = ctx.clock();
    const group = await ctx.db.transaction().execute(async (trx) => {
      const group = await ownGroup(trx, user.id, request.params.id);
      if (group.is_default === 1) throw conflict("DEFAULT_GROUP_NOT_DELETABLE");
      await trx.updateTable("todo_groups").set({ deleted_at: now, updated_at: now }).where("id", "=", group.id).execute();
      // The group's to-dos are kept, without a group.
      await trx.updateTable("todos").set({ group_id: null, updated_at: now }).where("group_id", "=", group.id).execute();
      return { ...group, deleted_at: now, updated_at: now };
    });
    return ok(groupRecord(group));
  });
}
