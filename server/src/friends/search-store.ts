// Looking a user up by exact phone number. Each search is logged so the number of searches per
// user and hour can be bounded: the answer tells whether a number has an account.
import crypto from "node:crypto";
import type { Database, Executor } from "../db/database.js";
import { lockNames } from "../db/locks.js";
import { tooManyRequests } from "../http/envelope.js";
import { areFriends } from "./friend-store.js";
import "./schema.js";

export type FriendshipStatus = "none" | "friends" | "pendingsent" | "pendingreceived" | "selfuser";

const HOUR_SECONDS = 3600;

/**
 * Counts this search against the user's hourly allowance, refusing it once that is used up. The
 * count and the new entry are one step under the user's lock, so searches spread over several
 * service processes cannot each take the last allowed one.
 */
export async function recordSearch(db: Database, dialect: "postgres" | "sqlite", userId: string, perHour: number, now: number): Promise<void> {
  await db.transaction().execute(async (trx) => {
    await lockNames(trx, [`search:user:${userId}`], dialect);
    const recent = await trx
      .selectFrom("user_searches")
      .select((eb) => eb.fn.countAll<number>().as("count"))
      .where("user_id", "=", userId)
      .where("created_at", ">", now - HOUR_SECONDS)
      .executeTakeFirstOrThrow();
    if (Number(recent.count) >= perHour) throw tooManyRequests("RISK_LIMITED");
    await trx.insertInto("user_searches").values({ id: crypto.randomUUID(), user_id: userId, created_at: now }).execute();
    // Entries older than the window are never read again.
    await trx.deleteFrom("user_searches").where("user_id", "=", userId).where("created_at", "<=", now - HOUR_SECONDS).execute();
  });
}

async function friendshipStatus(db: Executor, userId: string, otherId: string): Promise<FriendshipStatus> {
  if (otherId === userId) return "selfuser";
  if (await areFriends(db, userId, otherId)) return "friends";
  // Two plain lookups: an OR over the pending-pair index trips this SQLite's query planner.
  const pendingFrom = (requesterId: string, recipientId: string) =>
    db
      .selectFrom("friend_requests")
      .select("id")
      .where("requester_id", "=", requesterId)
      .where("recipient_id", "=", recipientId)
      .where("status", "=", "pending")
      .executeTakeFirst();
  if (await pendingFrom(userId, otherId)) return "pendingsent";
  if (await pendingFrom(otherId, userId)) return "pendingreceived";
  return "none";
}

/**
 * The active account with exactly this phone number, or null: a disabled account answers as an
 * unknown number does. Counts against the hourly allowance first.
 */
export async function searchByPhone(db: Database, dialect: "postgres" | "sqlite", userId: string, phone: string, perHour: number, now: number) {
  await recordSearch(db, dialect, userId, perHour, now);
  const user = await db
    .selectFrom("users")
    .select(["id", "nickname", "avatar", "phone"])
    .where("phone", "=", phone)
    .where("status", "=", "active")
    .executeTakeFirst();
  if (!user) return null;
  return {
    id: user.id,
    nickname: user.nickname,
    avatar: user.avatar,
    phone: user.phone ?? "",
    friendship_status: await friendshipStatus(db, userId, user.id),
  };
}
