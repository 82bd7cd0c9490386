import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { pageOf, pagingProperties } from "../http/paging.js";
import { nullableTime, okResponse, pageSchema, recordSchema, text, time } from "../http/response-schemas.js";
import { idParams, textSchema, type IdParams } from "../http/schemas.js";
import { createMemo, deleteMemo, listMemos, MEMO_SOURCE_KEYS, memoRecord, updateMemo, type MemoQuery, type NewMemo } from "./store.js";

const timeQuery = { type: "integer", minimum: 0, maximum: 2 ** 40 } as const;
const content = { type: "string", maxLength: 20_000 } as const;

const memoSchema = recordSchema({
  id: text,
  title: text,
  content: text,
  source: text,
  source_key: text,
  created_at: time,
  updated_at: time,
  deleted_at: nullableTime,
});
const memoResponse = okResponse(memoSchema);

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
            start_at: timeQuery,
            end_at: timeQuery,
            sort: { type: "string", enum: ["created_desc", "created_asc"], default: "created_desc" },
          },
        },
        response: okResponse(pageSchema(memoSchema)),
      },
    },
    async (request) => {
      const { rows, total } = await listMemos(ctx.db, signedIn(request).user.id, request.query);
      return ok(pageOf(rows.map(memoRecord), total, request.query));
    },
  );

  api.post<{ Body: NewMemo }>(
    "/memos",
    {
      schema: {
        body: {
          type: "object",
          required: ["title"],
          properties: {
            title: textSchema(200),
            content,
            source: { type: "string", maxLength: 64 },
            source_key: { type: "string", enum: [...MEMO_SOURCE_KEYS] },
          },
        },
        response: memoResponse,
      },
    },
    async (request) => ok(memoRecord(await createMemo(ctx.db, signedIn(request).user.id, request.body, ctx.clock()))),
  );

  api.patch<IdParams & { Body: { title?: string; content?: string } }>(
    "/memos/:id",
    {
      schema: {
        params: idParams,
        body: { type: "object", properties: { title: textSchema(200), content } },
        response: memoResponse,
      },
    },
    async (request) => ok(memoRecord(await updateMemo(ctx.db, signedIn(request).user.id, request.params.id, request.body, ctx.clock()))),
  );

  api.delete<IdParams>("/memos/:id", { schema: { params: idParams, response: memoResponse } }, async (request) =>
    ok(memoRecord(await deleteMemo(ctx.db, signedIn(request).user.id, request.params.id, ctx.clock()))),
  );
}
