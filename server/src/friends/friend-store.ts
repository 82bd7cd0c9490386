// Friendships: two rows per pair, each side with its own group and remark.
import type { Executor } from "../db/database.js";
import { notFound } from "../http/envelope.js";
import { offsetOf, pageOf, type PagingQuery } from "../http/paging.js";
import { defaultGroup, ownGroup } from "./group-store.js";
import "./schema.js";

export async function areFriends(db: Executor, userId: string, otherId: string): Promise<boolean> {
  const row = await db
    .selectFrom("friendships")
    .select("user_id")
    .where("user_id", "=", userId)
    .where("friend_user_id", "=", otherId)
    .executeTakeFirst();
  return row !== undefined;
}

/**
 * Makes the two users friends. Each side lands in the group given for it (when it is still that
 * user's own) or its default group; a side that is already there keeps its row.
 */
export async function makeFriends(
  db: Executor,
  sides: Array<{ userId: string; friendId: string; groupId: string | null; remark: string | null }>,
  now: number,
): Promise<void> {
  for (const side of sides) {
    if (await areFriends(db, side.userId, side.friendId)) continue;
    let groupId = (await defaultGroup(db, side.userId, now)).id;
    if (side.groupId) {
      const chosen = await db
        .selectFrom("friend_groups")
        .select("id")
        .where("id", "=", side.groupId)
        .where("user_id", "=", side.userId)
        .executeTakeFirst();
      if (chosen) groupId = chosen.id;
    }
    await db
      .insertInto("friendships")
      .values({ user_id: side.userId, friend_user_id: side.friendId, group_id: groupId, remark: side.remark, created_at: now })
      .onConflict((oc) => oc.doNothing())
      .execute();
  }
}

/** Shared to-dos per friend: those one owns with the other taking part, and how many are done. */
async function collaborationCounts(db: Executor, userId: string, friendIds: string[]) {
  const counts = new Map<string, { total: number; completed: number }>();
  if (friendIds.length === 0) return counts;
  const rows = await db
    .selectFrom("todos")
    .innerJoin("todo_participants", "todo_participants.todo_id", "todos.id")
    .select(["todos.user_id as owner_id", "todo_participants.user_id as participant_id", "todos.completed as completed"])
    .where("todos.deleted_at", "is", null)
    .where((eb) =>
      eb.or([
        eb.and([eb("todos.user_id", "=", userId), eb("todo_participants.user_id", "in", friendIds)]),
        eb.and([eb("todos.user_id", "in", friendIds), eb("todo_participants.user_id", "=", userId)]),
      ]),
    )
    .execute();
  for (const row of rows) {
    const friendId = row.owner_id === userId ? row.participant_id : row.owner_id;
    const entry = counts.get(friendId) ?? { total: 0, completed: 0 };
    entry.total += 1;
    if (Number(row.completed) === 1) entry.completed += 1;
    counts.set(friendId, entry);
  }
  return counts;
}

function friendsQuery(db: Executor, userId: string) {
  return db
    .selectFrom("friendships")
    .innerJoin("users", "users.id", "friendships.friend_user_id")
    .innerJoin("friend_groups", "friend_groups.id", "friendships.group_id")
    .select([
      "friendships.friend_user_id as user_id",
      "users.nickname as nickname",
      "users.phone as phone",
      "users.avatar as avatar",
      "friendships.remark as remark",
      "friendships.group_id as group_id",
      "friend_groups.name as group_name",
    ])
    .where("friendships.user_id", "=", userId);
}

type FriendBase = Awaited<ReturnType<ReturnType<typeof friendsQuery>["executeTakeFirstOrThrow"]>>;

async function withCounts(db: Executor, userId: string, rows: FriendBase[]) {
  const counts = await collaborationCounts(db, userId, rows.map((row) => row.user_id));
  return rows.map((row) => {
    const count = counts.get(row.user_id) ?? { total: 0, completed: 0 };
    return {
      user_id: row.user_id,
      nickname: row.nickname,
      phone: row.phone ?? "",
      avatar: row.avatar,
      remark: row.remark,
      group_id: row.group_id,
      group_name: row.group_name,
      collaboration_todo_count: count.total,
      completed_collaboration_todo_count: count.completed,
    };
  });
}

export async function listFriends(db: Executor, userId: string, query: PagingQuery) {
  const [rows, total] = await Promise.all([
    friendsQuery(db, userId)
      .orderBy("friendships.created_at")
      .orderBy("friendships.friend_user_id")
      .limit(query.page_size)
      .offset(offsetOf(query))
      .execute(),
    db
      .selectFrom("friendships")
      .select((eb) => eb.fn.countAll<number>().as("total"))
      .where("user_id", "=", userId)
      .executeTakeFirstOrThrow(),
  ]);
  return pageOf(await withCounts(db, userId, rows), Number(total.total), query);
}

export async function friendRecord(db: Executor, userId: string, friendId: string) {
  const row = await friendsQuery(db, userId).where("friendships.friend_user_id", "=", friendId).executeTakeFirst();
  if (!row) throw notFound("friend");
  return (await withCounts(db, userId, [row]))[0]!;
}

export interface FriendChange {
  remark?: string | null;
  group_id?: string;
}

export async function updateFriend(db: Executor, userId: string, friendId: string, change: FriendChange) {
  if (!(await areFriends(db, userId, friendId))) throw notFound("friend");
  if (change.group_id !== undefined) {
    const group = await ownGroup(db, userId, change.group_id);
    await db
      .updateTable("friendships")
      .set({ group_id: group.id })
      .where("user_id", "=", userId)
      .where("friend_user_id", "=", friendId)
      .execute();
  }
  if (change.remark !== undefined) {
    const remark = change.remark === null ? null : change.remark.trim() || null;
    await db
      .updateTable("friendships")
      .set({ remark })
      .where("user_id", "=", userId)
      .where("friend_user_id", "=", friendId)
      .execute();
  }
  return friendRecord(db, userId, friendId);
}

/** Ends the friendship for both sides. */
export async function deleteFriend(db: Executor, userId: string, friendId: string): Promise<void> {
  if (!(await areFriends(db, userId, friendId))) throw notFound("friend");
  await db
    .deleteFrom("friendships")
    .where((eb) =>
      eb.or([
        eb.and([eb("user_id", "=", userId), eb("friend_user_id", "=", friendId)]),
        eb.and([eb("user_id", "=", friendId), eb("friend_user_id", "=", userId)]),
      ]),
    )
    .execute();
}
