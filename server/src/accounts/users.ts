import crypto from "node:crypto";
import type { Clock } from "../clock.js";
import type { Database, Executor } from "../db/database.js";
import type { UserRow } from "../db/schema.js";

export const DEFAULT_TIMEZONE = "Asia/Shanghai";
export const DEFAULT_GROUP_NAME = "默认分组";

export function userRecord(user: UserRow) {
  return {
    id: user.id,
    phone: user.phone,
    phone_bound: user.phone !== null,
    nickname: user.nickname,
    avatar: user.avatar,
    timezone: user.timezone,
    status: user.status,
    created_at: user.created_at,
    updated_at: user.updated_at,
  };
}

/** The public face of another user, as shown beside shared to-dos. */
export function userSummary(user: Pick<UserRow, "id" | "nickname" | "avatar">) {
  return { id: user.id, nickname: user.nickname, avatar: user.avatar };
}

export function isValidTimezone(zone: string): boolean {
  if (zone.length === 0 || zone.length > 64) return false;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

/** Finds the account of the phone or opens a new one with its default to-do group. */
export async function findOrCreateUser(
  db: Database,
  clock: Clock,
  phone: string,
): Promise<{ user: UserRow; isNew: boolean }> {
  const existing = await db.selectFrom("users").selectAll().where("phone", "=", phone).executeTakeFirst();
  if (existing) return { user: existing, isNew: false };
  const user = newUser(phone, clock());
  try {
    await insertUser(db, user);
  } catch (error) {
    // Two first sign-ins of the same phone raced; the other one created the account.
    const raced = await db.selectFrom("users").selectAll().where("phone", "=", phone).executeTakeFirst();
    if (raced) return { user: raced, isNew: false };
    throw error;
  }
  return { user, isNew: true };
}

/** A fresh active account; phone is null for one that came in through WeChat. */
export function newUser(phone: string | null, now: number): UserRow {
  return {
    id: crypto.randomUUID(),
    phone,
    nickname: "",
    avatar: "",
    timezone: DEFAULT_TIMEZONE,
    status: "active",
    created_at: now,
    updated_at: now,
  };
}

/** Stores a new account with its default to-do group; `alongside` adds rows in the same transaction. */
export async function insertUser(db: Database, user: UserRow, alongside?: (trx: Executor) => Promise<void>): Promise<void> {
  await db.transaction().execute(async (trx) => {
    await trx
      .insertInto("users")
      .values({ ...user, retired_phone: user.id })
      .execute();
    await createDefaultGroup(trx, user.id, user.created_at);
    await alongside?.(trx);
  });
}

async function createDefaultGroup(db: Executor, userId: string, now: number): Promise<void> {
  await db
    .insertInto("todo_groups")
    .values({
      id: crypto.randomUUID(),
      user_id: userId,
      name: DEFAULT_GROUP_NAME,
      is_default: 1,
      sort_order: 0,
      created_at: now,
      updated_at: now,
      deleted_at: null,
    })
    .execute();
}
