// Invitation links. A token is "abl_" and 192 random bits in base64url; only its SHA-256 hash is
// stored. A link lasts a set number of hours and is confirmed at most once. Unknown, expired,
// used links and links to a deleted to-do all answer the same "not found".
import crypto from "node:crypto";
import type { Executor } from "../db/database.js";
import type { TodoRow, UserRow } from "../db/schema.js";
import { badRequest, conflict, notFound } from "../http/envelope.js";
import { loadTodo } from "../todos/access.js";
import { areFriends, makeFriends } from "./friend-store.js";
import { listGroups, ownGroup } from "./group-store.js";
import type { ActionLinkKind, ActionLinkRow } from "./schema.js";

export const ACTION_LINK_PREFIX = "quorvel://action-link/";
const TOKEN_PATTERN = /^abl_[A-Za-z0-9_-]{20,128}$/;

function hashToken(token: string): string {
  return crypto.createHash("sha256").update(token).digest("hex");
}

/** Enough of a phone number to recognise it, not enough to call it. */
export function maskPhone(phone: string | null): string {
  if (!phone) return "";
  return phone.length >= 7 ? `${phone.slice(0, 3)}****${phone.slice(-4)}` : "****";
}

export interface NewActionLink {
  kind: ActionLinkKind;
  todo_id?: string;
}

export async function createLink(db: Executor, userId: string, body: NewActionLink, ttlHours: number, now: number) {
  let todoId: string | null = null;
  if (body.kind === "todo_join") {
    if (!body.todo_id) throw badRequest("INVALID_REQUEST", "todo_id is required");
    todoId = (await loadTodo(db, userId, body.todo_id, "own")).todo.id;
  }
  const token = `abl_${crypto.randomBytes(24).toString("base64url")}`;
  const row: ActionLinkRow = {
    id: crypto.randomUUID(),
    token_hash: hashToken(token),
    kind: body.kind,
    creator_id: userId,
    todo_id: todoId,
    created_at: now,
    expires_at: now + ttlHours * 3600,
    confirmed_at: null,
    confirmed_by: null,
  };
  await db.insertInto("action_links").values(row).execute();
  return { url: `${ACTION_LINK_PREFIX}${token}`, kind: row.kind, expires_at: row.expires_at };
}

async function liveLink(db: Executor, token: string, now: number) {
  const link = TOKEN_PATTERN.test(token)
    ? await db
        .selectFrom("action_links")
        .selectAll()
        .where("token_hash", "=", hashToken(token))
        .where("confirmed_at", "is", null)
        .where("expires_at", ">", now)
        .executeTakeFirst()
    : undefined;
  if (!link) throw notFound("action link");
  const creator = await db.selectFrom("users").selectAll().where("id", "=", link.creator_id).executeTakeFirst();
  if (!creator || creator.status !== "active") throw notFound("action link");
  if (link.kind !== "todo_join") return { link, creator, todo: null };
  const todo = await db
    .selectFrom("todos")
    .selectAll()
    .where("id", "=", link.todo_id ?? "")
    .where("deleted_at", "is", null)
    .executeTakeFirst();
  // Only the owner can invite; a to-do that changed hands or went away ends the link.
  if (!todo || todo.user_id !== link.creator_id) throw notFound("action link");
  return { link, creator, todo };
}

type Live = Awaited<ReturnType<typeof liveLink>>;

async function canConfirm(db: Executor, userId: string, live: Live): Promise<boolean> {
  if (live.link.creator_id === userId) return false;
  if (live.todo === null) return !(await areFriends(db, userId, live.link.creator_id));
  const taking = await db
    .selectFrom("todo_participants")
    .select("user_id")
    .where("todo_id", "=", live.todo.id)
    .where("user_id", "=", userId)
    .executeTakeFirst();
  return taking === undefined;
}

export async function resolveLink(db: Executor, userId: string, token: string, now: number) {
  const live = await liveLink(db, token, now);
  const person = { nickname: live.creator.nickname, phone: maskPhone(live.creator.phone) };
  const isFriendLink = live.todo === null;
  return {
    kind: live.link.kind,
    can_confirm: await canConfirm(db, userId, live),
    friend_request: isFriendLink ? { requester: person, message: "" } : null,
    todo: live.todo ? { name: live.todo.name, description: live.todo.description ?? "" } : null,
    owner: live.todo ? person : null,
    friend_groups: isFriendLink
      ? (await listGroups(db, userId, now)).map((group) => ({ id: group.id, name: group.name }))
      : [],
  };
}

export interface ConfirmBody {
  recipient_group_id?: string | null;
  remark?: string | null;
}

export interface Confirmed {
  kind: ActionLinkKind;
  creator: UserRow;
  /** The to-do joined, as it was read before joining; null for a friend link. */
  todo: TodoRow | null;
}

export async function confirmLink(db: Executor, userId: string, token: string, body: ConfirmBody, now: number): Promise<Confirmed> {
  const live = await liveLink(db, token, now);
  if (!(await canConfirm(db, userId, live))) throw conflict("ACTION_LINK_NOT_CONFIRMABLE");
  const claimed = await db
    .updateTable("action_links")
    .set({ confirmed_at: now, confirmed_by: userId })
    .where("id", "=", live.link.id)
    .where("confirmed_at", "is", null)
    .executeTakeFirst();
  if (Number(claimed.numUpdatedRows) === 0) throw notFound("action link");
  const creatorId = live.link.creator_id;
  if (live.todo === null) {
    const groupId = body.recipient_group_id ? (await ownGroup(db, userId, body.recipient_group_id)).id : null;
    await makeFriends(
      db,
      [
        { userId, friendId: creatorId, groupId, remark: body.remark?.trim() || null },
        { userId: creatorId, friendId: userId, groupId: null, remark: null },
      ],
      now,
    );
    // Requests still waiting between the two are settled by the friendship.
    for (const [requesterId, recipientId] of [[userId, creatorId], [creatorId, userId]]) {
      await db
        .updateTable("friend_requests")
        .set({ status: "accepted", updated_at: now })
        .where("requester_id", "=", requesterId!)
        .where("recipient_id", "=", recipientId!)
        .where("status", "=", "pending")
        .execute();
    }
    return { kind: live.link.kind, creator: live.creator, todo: null };
  }
  await db
    .insertInto("todo_participants")
    .values({ todo_id: live.todo.id, user_id: userId, completed: 0, completed_at: null, created_at: now })
    .execute();
  await db.updateTable("todos").set({ updated_at: now }).where("id", "=", live.todo.id).execute();
  return { kind: live.link.kind, creator: live.creator, todo: live.todo };
}
