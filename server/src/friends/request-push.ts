// A friend request's other party hears of it at once: the recipient of a new or withdrawn request,
// the requester of an answer. The push carries ids only; the request is read when delivered.
import crypto from "node:crypto";
import type { AppContext } from "../context.js";
import type { Executor } from "../db/database.js";
import type { FriendRequestEvent, PushMessage } from "../notifications/push-bus.js";
import { requestRecord, type RequestAction } from "./request-store.js";
import type { FriendRequestRow } from "./schema.js";

const EVENT_OF_ACTION: Record<RequestAction, FriendRequestEvent> = { accept: "accepted", reject: "rejected", cancel: "canceled" };

/** Publishes a request just sent (`action` absent) or answered, to the party who did not act. */
export async function pushFriendRequest(ctx: AppContext, row: FriendRequestRow, action?: RequestAction): Promise<void> {
  const event = action ? EVENT_OF_ACTION[action] : "received";
  const userId = event === "received" || event === "canceled" ? row.recipient_id : row.requester_id;
  try {
    await ctx.pushes.publish({ type: "friend-request", user_id: userId, request_id: row.id, event, event_id: crypto.randomUUID() });
  } catch (error) {
    // The change is committed; the other party sees it on their next load.
    ctx.log.warn({ err: error }, "[push] a friend request could not be published");
  }
}

/** The socket envelope of a friend request push, or null when the request is gone or not the user's. */
export async function friendRequestEnvelope(db: Executor, message: Extract<PushMessage, { type: "friend-request" }>) {
  const row = await db.selectFrom("friend_requests").selectAll().where("id", "=", message.request_id).executeTakeFirst();
  if (!row || (row.requester_id !== message.user_id && row.recipient_id !== message.user_id)) return null;
  return {
    type: `friend.request.${message.event}`,
    event_id: message.event_id,
    created_at: row.updated_at,
    data: { request: await requestRecord(db, row) },
  };
}
