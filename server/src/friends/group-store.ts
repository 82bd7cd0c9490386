// Friend groups: every account has one default group, created when first needed, that cannot be
// deleted; names are unique per account.
import crypto from "node:crypto";
import type { Executor } from "../db/database.js";
import { badRequest, conflict, notFound } from "../http/envelope.js";
import { requiredText } from "../http/text.js";
import type { FriendGroupRow } from "./schema.js";
import "./schema.js";

export const DEFAULT_FRIEND_GROUP_NAME = "我的好友";

export function friendGroupRecord(row: FriendGroupRow) {
  return { id: row.id, name: row.name, is_default: row.is_default === 1 };
}

export async function defaultGroup(db: Executor, userId: string, now: number): Promise<FriendGroupRow> {
  const find = () =>
    db.selectFrom("friend_groups").selectAll().where("user_id", "=", userId).where("is_default", "=", 1).executeTakeFirst();
  const existing = await find();
  if (existing) return existing;
  // Two first requests may race here; the unique indexes let only one default in.
  await db
    .insertInto("friend_groups")
    .values({ id: crypto.randomUUID(), user_id: userId, name: DEFAULT_FRIEND_GROUP_NAME, is_default: 1, created_at: now, updated_at: now })
    .onConflict((oc) => oc.doNothing())
    .execute();
  const created = await find();
  if (!created) throw new Error("default friend group missing after creation");
  return created;
}

export async function listGroups(db: Executor, userId: string, now: number): Promise<FriendGroupRow[]> {
  await defaultGroup(db, userId, now);
  return db
    .selectFrom("friend_groups")
    .selectAll()
    .where("user_id", "=", userId)
    .orderBy("is_default", "desc")
    .orderBy("created_at")
    .orderBy("id")
    .execute();
}

/** A group of this user's own; anyone else's answers as not found. */
export async function ownGroup(db: Executor, userId: string, groupId: string): Promise<FriendGroupRow> {
  const group = await db
    .selectFrom("friend_groups")
    .selectAll()
    .where("id", "=", groupId)
    .where("user_id", "=", userId)
    .executeTakeFirst();
  if (!group) throw notFound("friend group");
  return group;
}

const cleanName = (name: string): string => requiredText(name, "name");

async function checkNameFree(db: Executor, userId: string, name: string, exceptId?: string): Promise<void> {
  let query = db.selectFrom("friend_groups").select("id").where("user_id", "=", userId).where("name", "=", name);
  if (exceptId) query = query.where("id", "!=", exceptId);
  if (await query.executeTakeFirst()) throw conflict("FRIEND_GROUP_NAME_EXISTS");
}

export async function createGroup(db: Executor, userId: string, name: string, now: number): Promise<FriendGroupRow> {
  await defaultGroup(db, userId, now);
  const clean = cleanName(name);
  await checkNameFree(db, userId, clean);
  const row: FriendGroupRow = { id: crypto.randomUUID(), user_id: userId, name: clean, is_default: 0, created_at: now, updated_at: now };
  await db.insertInto("friend_groups").values(row).execute();
  return row;
}

export async function renameGroup(db: Executor, userId: string, groupId: string, name: string, now: number): Promise<FriendGroupRow> {
  const group = await ownGroup(db, userId, groupId);
  const clean = cleanName(name);
  await checkNameFree(db, userId, clean, group.id);
  await db.updateTable("friend_groups").set({ name: clean, updated_at: now }).where("id", "=", group.id).execute();
  return { ...group, name: clean, updated_at: now };
}

/** Deletes a group of the user's own; its friends move to the default group. */
export async function deleteGroup(db: Executor, userId: string, groupId: string, now: number): Promise<void> {
  const group = await ownGroup(db, userId, groupId);
  if (group.is_default === 1) throw badRequest("DEFAULT_FRIEND_GROUP_UNDELETABLE");
  const fallback = await defaultGroup(db, userId, now);
  await db.updateTable("friendships").set({ group_id: fallback.id }).where("user_id", "=", userId).where("group_id", "=", group.id).execute();
  await db.deleteFrom("friend_groups").where("id", "=", group.id).execute();
}
