import type { Database } from "../db/database.js";
import type { NotificationRow } from "../db/schema.js";
import { notFound } from "../http/envelope.js";
import { offsetOf, type PagingQuery } from "../http/paging.js";

/** A user's notifications; every query of this store starts here. */
function ownNotifications(db: Database, userId: string) {
  return db.selectFrom("notifications").where("user_id", "=", userId);
}

/** Newest first. */
export async function listNotifications(db: Database, userId: string, paging: PagingQuery): Promise<{ rows: NotificationRow[]; total: number }> {
  const [rows, count] = await Promise.all([
    ownNotifications(db, userId).selectAll().orderBy("created_at", "desc").orderBy("id").limit(paging.page_size).offset(offsetOf(paging)).execute(),
    ownNotifications(db, userId).select((eb) => eb.fn.countAll<number>().as("total")).executeTakeFirstOrThrow(),
  ]);
  return { rows, total: Number(count.total) };
}

/** Marks the notification read; reading twice keeps the first read time. */
export async function markRead(db: Database, userId: string, id: string, now: number): Promise<NotificationRow> {
  const row = await ownNotifications(db, userId).selectAll().where("id", "=", id).executeTakeFirst();
  if (!row) throw notFound("notification");
  if (row.read_at !== null) return row;
  await db.updateTable("notifications").set({ read_at: now }).where("id", "=", row.id).where("read_at", "is", null).execute();
  return { ...row, read_at: now };
}
