// Friend requests: sent by phone number or user id, answered only by their recipient, withdrawn
// only by their requester, and changed only while pending.
import crypto from "node:crypto";
import type { Executor } from "../db/database.js";
import type { UserRow } from "../db/schema.js";
import { badRequest, conflict, forbidden, notFound } from "../http/envelope.js";
import { offsetOf, pageOf, type PagingQuery } from "../http/paging.js";
import { areFriends, makeFriends } from "./friend-store.js";
import { ownGroup } from "./group-store.js";
import type { FriendRequestRow, FriendRequestStatus } from "./schema.js";

export const DEFAULT_REQUEST_MESSAGE = "想添加你为好友";

export type RequestDirection = "incoming" | "outgoing";
export type RequestAction = "accept" | "reject" | "cancel";

type Person = Pick<UserRow, "id" | "nickname" | "phone" | "avatar">;

function personRecord(user: Person | undefined, id: string) {
  return { id, nickname: user?.nickname ?? "", phone: user?.phone ?? "", avatar: user?.avatar ?? "" };
}

async function people(db: Executor, ids: string[]): Promise<Map<string, Person>> {
  const unique = [...new Set(ids)];
  if (unique.length === 0) return new Map();
  const rows = await db.selectFrom("users").select(["id", "nickname", "phone", "avatar"]).where("id", "in", unique).execute();
  return new Map(rows.map((row) => [row.id, row]));
}

async function requestRecords(db: Executor, rows: FriendRequestRow[]) {
  const known = await people(db, rows.flatMap((row) => [row.requester_id, row.recipient_id]));
  return rows.map((row) => ({
    id: row.id,
    requester: personRecord(known.get(row.requester_id), row.requester_id),
    recipient: personRecord(known.get(row.recipient_id), row.recipient_id),
    status: row.status,
    message: row.message,
    remark: row.remark,
    group_id: row.group_id,
    created_at: row.created_at,
    updated_at: row.updated_at,
  }));
}

export async function requestRecord(db: Executor, row: FriendRequestRow) {
  return (await requestRecords(db, [row]))[0]!;
}

export interface NewFriendRequest {
  phone?: string;
  to_user_id?: string;
  message?: string | null;
  remark?: string | null;
  group_id?: string | null;
}

async function findRecipient(db: Executor, body: NewFriendRequest): Promise<Pick<UserRow, "id" | "status">> {
  let query = db.selectFrom("users").select(["id", "status"]);
  if (body.to_user_id) query = query.where("id", "=", body.to_user_id);
  else if (body.phone) query = query.where("phone", "=", body.phone);
  else throw badRequest("INVALID_REQUEST", "phone or to_user_id is required");
  const user = await query.executeTakeFirst();
  if (!user || user.status !== "active") throw notFound("user");
  return user;
}

async function pendingBetween(db: Executor, requesterId: string, recipientId: string) {
  return db
    .selectFrom("friend_requests")
    .selectAll()
    .where("requester_id", "=", requesterId)
    .where("recipient_id", "=", recipientId)
    .where("status", "=", "pending")
    .executeTakeFirst();
}

export async function sendRequest(db: Executor, requesterId: string, body: NewFriendRequest, now: number): Promise<FriendRequestRow> {
  const recipient = await findRecipient(db, body);
  if (recipient.id === requesterId) throw badRequest("CANNOT_ADD_SELF");
  if (await areFriends(db, requesterId, recipient.id)) throw conflict("ALREADY_FRIENDS");
  if (await pendingBetween(db, requesterId, recipient.id)) throw conflict("FRIEND_REQUEST_PENDING");
  if (await pendingBetween(db, recipient.id, requesterId)) throw conflict("FRIEND_REQUEST_RECEIVED");
  const groupId = body.group_id ? (await ownGroup(db, requesterId, body.group_id)).id : null;
  const row: FriendRequestRow = {
    id: crypto.randomUUID(),
    requester_id: requesterId,
    recipient_id: recipient.id,
    status: "pending",
    message: body.message?.trim() || DEFAULT_REQUEST_MESSAGE,
    remark: body.remark?.trim() || null,
    group_id: groupId,
    created_at: now,
    updated_at: now,
  };
  // The unique index on pending pairs stops a second request racing past the check above.
  const inserted = await db.insertInto("friend_requests").values(row).onConflict((oc) => oc.doNothing()).executeTakeFirst();
  if (Number(inserted.numInsertedOrUpdatedRows ?? 0) === 0) throw conflict("FRIEND_REQUEST_PENDING");
  return row;
}

export async function listRequests(db: Executor, userId: string, direction: RequestDirection, query: PagingQuery) {
  const column = direction === "incoming" ? "recipient_id" : "requester_id";
  const [rows, total] = await Promise.all([
    db
      .selectFrom("friend_requests")
      .selectAll()
      .where(column, "=", userId)
      .orderBy("created_at", "desc")
      .orderBy("id")
      .limit(query.page_size)
      .offset(offsetOf(query))
      .execute(),
    db
      .selectFrom("friend_requests")
      .select((eb) => eb.fn.countAll<number>().as("total"))
      .where(column, "=", userId)
      .executeTakeFirstOrThrow(),
  ]);
  return pageOf(await requestRecords(db, rows), Number(total.total), query);
}

const OUTCOME: Record<RequestAction, FriendRequestStatus> = { accept: "accepted", reject: "rejected", cancel: "canceled" };

/** Applies an answer to a request; the wrong party is refused and a settled request stays as it is. */
export async function actOnRequest(
  db: Executor,
  userId: string,
  requestId: string,
  action: RequestAction,
  now: number,
): Promise<FriendRequestRow> {
  const row = await db.selectFrom("friend_requests").selectAll().where("id", "=", requestId).executeTakeFirst();
  // Someone who is neither party does not learn that the request exists.
  if (!row || (row.requester_id !== userId && row.recipient_id !== userId)) throw notFound("friend request");
  const allowed = action === "cancel" ? row.requester_id === userId : row.recipient_id === userId;
  if (!allowed) throw forbidden(action === "cancel" ? "only the requester may cancel" : "only the recipient may answer");
  const status = OUTCOME[action];
  const changed = await db
    .updateTable("friend_requests")
    .set({ status, updated_at: now })
    .where("id", "=", row.id)
    .where("status", "=", "pending")
    .executeTakeFirst();
  if (Number(changed.numUpdatedRows) === 0) throw conflict("FRIEND_REQUEST_NOT_PENDING");
  if (action === "accept") {
    await makeFriends(
      db,
      [
        { userId: row.requester_id, friendId: row.recipient_id, groupId: row.group_id, remark: row.remark },
        { userId: row.recipient_id, friendId: row.requester_id, groupId: null, remark: null },
      ],
      now,
    );
  }
  return { ...row, status, updated_at: now };
}
