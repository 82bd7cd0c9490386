import crypto from "node:crypto";
import type { FastifyInstance } from "fastify";
import { accountDb } from "../accounts/tables.js";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { offsetOf, pageOf, pagingProperties, type PagingQuery } from "../http/paging.js";

const MEMORY_CONTENT_MAX = 2000;

/** What the assistant remembers of the signed-in user; nobody sees another user's memories. */
export function registerMemoryRoutes(api: FastifyInstance, ctx: AppContext): void {
  const db = accountDb(ctx.db);

  api.get<{ Querystring: PagingQuery }>(
    "/memories",
    { schema: { querystring: { type: "object", additionalProperties: false, properties: { ...pagingProperties } } } },
    async (request) => {
      const userId = signedIn(request).user.id;
      const rows = await db
        .selectFrom("memories")
        .select(["id", "kind", "content", "created_at"])
        .where("user_id", "=", userId)
        .orderBy("created_at", "desc")
        .orderBy("id")
        .limit(request.query.page_size)
        .offset(offsetOf(request.query))
        .execute();
      return ok(pageOf(rows, await countOf(userId), request.query));
    },
  );

  api.get("/memories/count", async (request) => ok({ count: await countOf(signedIn(request).user.id) }));

  api.post<{ Body: { kind?: string; content: string } }>(
    "/memories",
    {
      schema: {
        body: {
          type: "object",
          required: ["content"],
          additionalProperties: false,
          properties: { kind: { type: "string", maxLength: 32 }, content: { type: "string", minLength: 1, maxLength: MEMORY_CONTENT_MAX } },
        },
      },
    },
    async (request) => {
      const row = { id: crypto.randomUUID(), user_id: signedIn(request).user.id, kind: request.body.kind ?? "habit", content: request.body.content, created_at: ctx.clock() };
      await db.insertInto("memories").values(row).execute();
      return ok({ id: row.id, kind: row.kind, content: row.content, created_at: row.created_at });
    },
  );

  async function countOf(userId: string): Promise<number> {
    const row = await db.selectFrom("memories").select((eb) => eb.fn.countAll<number>().as("count")).where("user_id", "=", userId).executeTakeFirstOrThrow();
    return Number(row.count);
  }
}
