import crypto from "node:crypto";
import { sql } from "kysely";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { MemoRow } from "../db/schema.js";
import { signedIn } from "../http/auth.js";
import { notFound, ok } from "../http/envelope.js";
import { requiredText } from "../http/text.js";
import { offsetOf, pageOf, pagingProperties, type PagingQuery } from "../http/paging.js";

export const MEMO_SOURCE_KEYS = ["manual", "ai", "wechat", "feishu", "dingtalk", "wecom", "browser", "notion", "other"] as const;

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

interface MemoQuery extends PagingQuery {
  q?: string;
  source?: string;
  start_at?: number;
  end_at?: number;
  sort: "created_desc" | "created_asc";
}

const time = { type: "integer", minimum: 0, maximum: 2 ** 40 };
const idParams = { type: "object", properties: { id: { type: "string", maxLength: 64 } } } as const;

/** A search text matched literally: LIKE wildcards typed by the user are escaped. */
function containsPattern(text: string): string {
  return `%${text.toLowerCase().replace(/[\\%_]/g, (char) => `\\${char}`)}%`;
}

const cleanTitle = (title: string) => requiredText(title, "title");

export function registerMemoRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Querystring: MemoQuery }>(
    "/memos",
    {
      schema: {
        querystring: {
          type: "object",
          properties: {
            ...pagingProperties,
            q: { type: "string", maxLength: 200 },
            source: { type: "string", enum: ["all", ...MEMO_SOURCE_KEYS] },
            start_at: time,
            end_at: time,
            sort: { type: "string", enum: ["created_desc", "created_asc"], default: "created_desc" },
          },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const { q, source, start_at: startAt, end_at: endAt, sort } = request.query;
      const search = q?.trim();
      let query = ctx.db.selectFrom("memos").where("user_id", "=", user.id).where("deleted_at", "is", null);
      if (search) {
        const pattern = containsPattern(search);
        query = query.where((eb) =>
          eb.or([
            sql<boolean>`lower(title) like ${pattern} escape '\\'`,
            sql<boolean>`lower(content) like ${pattern} escape '\\'`,
          ]),
        );
      }
      if (source && source !== "all") query = query.where("source_key", "=", source);
      if (startAt !== undefined) query = query.where("created_at", ">=", startAt);
      if (endAt !== undefined) query = query.where("created_at", "<", endAt);
      const direction = sort === "created_asc" ? "asc" : "desc";
      const [rows, count] = await Promise.all([
        query
          .selectAll()
          .orderBy("created_at", direction)
          .orderBy("id", direction)
          .limit(request.query.page_size)
          .offset(offsetOf(request.query))
          .execute(),
        query.select((eb) => eb.fn.countAll<number>().as("total")).executeTakeFirstOrThrow(),
      ]);
      return ok(pageOf(rows.map(memoRecord), Number(count.total), request.query));
    },
  );

  api.post<{ Body: { title: string; content?: string; source?: string; source_key?: string } }>(
    "/memos",
    {
      schema: {
        body: {
          type: "object",
          required: ["title"],
          properties: {
            title: { type: "string", maxLength: 200 },
            content: { type: "string", maxLength: 20_000 },
            source: { type: "string", maxLength: 64 },
            source_key: { type: "string", enum: [...MEMO_SOURCE_KEYS] },
          },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const row: MemoRow = {
        id: crypto.randomUUID(),
        user_id: user.id,
        title: cleanTitle(request.body.title),
        content: request.body.content ?? "",
        source: request.body.source?.trim() || "manual",
        source_key: request.body.source_key ?? "manual",
        created_at: now,
        updated_at: now,
        deleted_at: null,
      };
      await ctx.db.insertInto("memos").values(row).execute();
      return ok(memoRecord(row));
    },
  );

  const ownMemo = async (userId: string, id: string) => {
    const memo = await ctx.db
      .selectFrom("memos")
      .selectAll()
      .where("id", "=", id)
      .where("user_id", "=", userId)
      .where("deleted_at", "is", null)
      .executeTakeFirst();
    if (!memo) throw notFound("memo");
    return memo;
  };

  api.patch<{ Params: { id: string }; Body: { title?: string; content?: string } }>(
    "/memos/:id",
    {
      schema: {
        params: idParams,
        body: {
          type: "object",
          properties: { title: { type: "string", maxLength: 200 }, content: { type: "string", maxLength: 20_000 } },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const memo = await ownMemo(user.id, request.params.id);
      const changes: Partial<MemoRow> = { updated_at: ctx.clock() };
      if (request.body.title !== undefined) changes.title = cleanTitle(request.body.title);
      if (request.body.content !== undefined) changes.content = request.body.content;
      await ctx.db.updateTable("memos").set(changes).where("id", "=", memo.id).execute();
      return ok(memoRecord({ ...memo, ...changes }));
    },
  );

  api.delete<{ Params: { id: string } }>("/memos/:id", { schema: { params: idParams } }, async (request) => {
    const { user } = signedIn(request);
    const memo = await ownMemo(user.id, request.params.id);
    const now = ctx.clock();
    await ctx.db.updateTable("memos").set({ deleted_at: now, updated_at: now }).where("id", "=", memo.id).execute();
    return ok(memoRecord({ ...memo, deleted_at: now, updated_at: now }));
  });
}
