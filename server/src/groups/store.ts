import crypto from "node:crypto";
import type { Database, Executor } from "../db/database.js";
import type { TodoGroupRow } from "../db/schema.js";
import { conflict, notFound } from "../http/envelope.js";
import { offsetOf, type PagingQuery } from "../http/paging.js";
import { requiredText } from "../http/text.js";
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
export type GroupRecord = ReturnType<typeof groupRecord>;

/** A user's groups that are not deleted; every query of this store starts here. */
function liveGroups(db: Executor, userId: string) {
  return db.selectFrom("todo_groups").where("user_id", "=", userId).where("deleted_at", "is", null);
}

async function ownGroup(db: Executor, userId: string, id: string): Promise<TodoGroupRow> {
  const group = await liveGroups(db, userId).selectAll().where("id", "=", id).executeTakeFirst();
  if (!group) throw notFound("group");
  return group;
}

async function checkNameFree(db: Executor, userId: string, name: string, exceptId?: string): Promise<void> {
  let query = liveGroups(db, userId).select("id").where("name", "=", name);
  if (exceptId) query = query.where("id", "!=", exceptId);
  if (await query.executeTakeFirst()) throw conflict("GROUP_NAME_EXISTS");
}

/** The default group first, then the user's order. */
export async function listGroups(db: Database, userId: string, paging: PagingQuery): Promise<{ rows: TodoGroupRow[]; total: number }> {
  const [rows, count] = await Promise.all([
    liveGroups(db, userId)
      .selectAll()
      .orderBy("is_default", "desc")
      .orderBy("sort_order")
      .orderBy("id")
      .limit(paging.page_size)
      .offset(offsetOf(paging))
      .execute(),
    liveGroups(db, userId).select((eb) => eb.fn.countAll<number>().as("total")).executeTakeFirstOrThrow(),
  ]);
  return { rows, total: Number(count.total) };
}

/** A new group at the end of the user's order; names are unique among the user's groups. */
export async function createGroup(db: Database, userId: string, nameInput: string, now: number): Promise<TodoGroupRow> {
  const name = requiredText(nameInput, "name");
  return db.transaction().execute(async (trx) => {
    await checkNameFree(trx, userId, name);
    const last = await trx
      .selectFrom("todo_groups")
      .select((eb) => eb.fn.max<number>("sort_order").as("last"))
      .where("user_id", "=", userId)
      .executeTakeFirst();
    const row: TodoGroupRow = {
      id: crypto.randomUUID(),
      user_id: userId,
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
}

export async function renameGroup(db: Database, userId: string, id: string, nameInput: string, now: number): Promise<TodoGroupRow> {
  const name = requiredText(nameInput, "name");
  return db.transaction().execute(async (trx) => {
    const group = await ownGroup(trx, userId, id);
    await checkNameFree(trx, userId, name, group.id);
    await trx.updateTable("todo_groups").set({ name, updated_at: now }).where("id", "=", group.id).execute();
    return { ...group, name, updated_at: now };
  });
}

/** Soft-deletes a group other than the default; its to-dos are kept, without a group. */
export async function deleteGroup(db: Database, userId: string, id: string, now: number): Promise<TodoGroupRow> {
  return db.transaction().execute(async (trx) => {
    const group = await ownGroup(trx, userId, id);
    if (group.is_default === 1) throw conflict("DEFAULT_GROUP_NOT_DELETABLE");
    await trx.updateTable("todo_groups").set({ deleted_at: now, updated_at: now }).where("id", "=", group.id).execute();
    await trx.updateTable("todos").set({ group_id: null, updated_at: now }).where("group_id", "=", group.id).execute();
    return { ...group, deleted_at: now, updated_at: now };
  });
}
