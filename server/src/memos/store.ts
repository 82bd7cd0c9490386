import crypto from "node:crypto";
import { sql } from "kysely";
import type { Database, Executor } from "../db/database.js";
import type { MemoRow } from "../db/schema.js";
import { notFound } from "../http/envelope.js";
import { offsetOf, type PagingQuery } from "../http/paging.js";
import { requiredText } from "../http/text.js";

export const MEMO_SOURCE_KEYS = ["manual", "ai", "wechat", "feishu", "dingtalk", "wecom", "browser", "notion", "other"] as const;
export type MemoSourceKey = (typeof MEMO_SOURCE_KEYS)[number];

export function memoRecord(row: MemoRow) {
  return {
    id: row.id,
    title: row.title,
    content: row.content,
    source: row.source,
    source_key: row.source_key,
    created_at: row.created_at,
    updated_at: row.updated_at,
    deleted_at: row.deleted_at,
  };
}

export interface MemoQuery extends PagingQuery {
  q?: string;
  source?: string;
  start_at?: number;
  end_at?: number;
  sort: "created_desc" | "created_asc";
}

export interface NewMemo {
  title: string;
  content?: string;
  source?: string;
  source_key?: MemoSourceKey;
}

/** A user's memos that are not deleted; every query of this store starts here. */
function liveMemos(db: Executor, userId: string) {
  return db.selectFrom("memos").where("user_id", "=", userId).where("deleted_at", "is", null);
}

async function ownMemo(db: Executor, userId: string, id: string): Promise<MemoRow> {
  const memo = await liveMemos(db, userId).selectAll().where("id", "=", id).executeTakeFirst();
  if (!memo) throw notFound("memo");
  return memo;
}

/** A search text matched literally: LIKE wildcards typed by the user are escaped. */
function containsPattern(text: string): string {
  return `%${text.toLowerCase().replace(/[\\%_]/g, (char) => `\\${char}`)}%`;
}

/** The user's memos matching the search, source and creation window, newest first unless asked otherwise. */
export async function listMemos(db: Database, userId: string, filter: MemoQuery): Promise<{ rows: MemoRow[]; total: number }> {
  const search = filter.q?.trim();
  let query = liveMemos(db, userId);
  if (search) {
    const pattern = containsPattern(search);
    query = query.where((eb) =>
      eb.or([sql<boolean>`lower(title) like ${pattern} escape '\\'`, sql<boolean>`lower(content) like ${pattern} escape '\\'`]),
    );
  }
  if (filter.source && filter.source !== "all") query = query.where("source_key", "=", filter.source);
  if (filter.start_at !== undefined) query = query.where("created_at", ">=", filter.start_at);
  if (filter.end_at !== undefined) query = query.where("created_at", "<", filter.end_at);
  const direction = filter.sort === "created_asc" ? "asc" : "desc";
  const [rows, count] = await Promise.all([
    query.selectAll().orderBy("created_at", direction).orderBy("id", direction).limit(filter.page_size).offset(offsetOf(filter)).execute(),
    query.select((eb) => eb.fn.countAll<number>().as("total")).executeTakeFirstOrThrow(),
  ]);
  return { rows, total: Number(count.total) };
}

export async function createMemo(db: Database, userId: string, memo: NewMemo, now: number): Promise<MemoRow> {
  const row: MemoRow = {
    id: crypto.randomUUID(),
    user_id: userId,
    title: requiredText(memo.title, "title"),
    content: memo.content ?? "",
    source: memo.source?.trim() || "manual",
    source_key: memo.source_key ?? "manual",
    created_at: now,
    updated_at: now,
    deleted_at: null,
  };
  await db.insertInto("memos").values(row).execute();
  return row;
}

export async function updateMemo(db: Database, userId: string, id: string, change: { title?: string; content?: string }, now: number): Promise<MemoRow> {
  const memo = await ownMemo(db, userId, id);
  const changes: Partial<MemoRow> = { updated_at: now };
  if (change.title !== undefined) changes.title = requiredText(change.title, "title");
  if (change.content !== undefined) changes.content = change.content;
  await db.updateTable("memos").set(changes).where("id", "=", memo.id).execute();
  return { ...memo, ...changes };
}

/** Soft-deletes the memo; it leaves the lists and stays stored with deleted_at. */
export async function deleteMemo(db: Database, userId: string, id: string, now: number): Promise<MemoRow> {
  const memo = await ownMemo(db, userId, id);
  await db.updateTable("memos").set({ deleted_at: now, updated_at: now }).where("id", "=", memo.id).execute();
  return { ...memo, deleted_at: now, updated_at: now };
}
