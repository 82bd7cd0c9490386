import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { notFound, ok } from "../http/envelope.js";
import { placeAt, targetIndex } from "../ordering.js";
import { loadTodo } from "./access.js";
import { buildRecord } from "./record.js";

const idParams = { type: "object", properties: { id: { type: "string", maxLength: 64 } } } as const;
type IdParams = { Params: { id: string } };

/** Moves a to-do within its owner's manual order. */
export function registerMoveRoute(api: FastifyInstance, ctx: AppContext): void {
  api.post<IdParams & { Body: { previous_todo_id?: string | null; next_todo_id?: string | null } }>(
    "/todos/:id/move",
    {
      schema: {
        params: idParams,
        body: {
          type: "object",
          properties: {
            previous_todo_id: { type: ["string", "null"], maxLength: 64 },
            next_todo_id: { type: ["string", "null"], maxLength: 64 },
          },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const moved = await ctx.db.transaction().execute(async (trx) => {
        const { todo } = await loadTodo(trx, user.id, request.params.id, "own");
        const others = await trx
          .selectFrom("todos")
          .select(["id", "sort_order"])
          .where("user_id", "=", user.id)
          .where("deleted_at", "is", null)
          .where("id", "!=", todo.id)
          .orderBy("sort_order")
          .orderBy("id")
          .execute();
        const index = targetIndex(others, request.body.previous_todo_id ?? null, request.body.next_todo_id ?? null);
        if (index === null) return todo;
        if (index < 0) throw notFound("neighbour todo");
        const placement = placeAt(others, index);
        for (const [id, sortOrder] of placement.renumbered ?? []) {
          await trx.updateTable("todos").set({ sort_order: sortOrder }).where("id", "=", id).execute();
        }
        await trx.updateTable("todos").set({ sort_order: placement.sortOrder, updated_at: now }).where("id", "=", todo.id).execute();
        return { ...todo, sort_order: placement.sortOrder, updated_at: now };
      });
      return ok(await buildRecord(ctx.db, user.id, now, moved));
    },
  );
}
