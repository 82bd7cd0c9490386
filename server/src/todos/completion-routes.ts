import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { loadTodo } from "./access.js";
import { announceUpdate } from "./announce.js";
import { buildRecord } from "./record.js";

const idParams = { type: "object", properties: { id: { type: "string", maxLength: 64 } } } as const;
type IdParams = { Params: { id: string } };

export function registerCompletionRoutes(api: FastifyInstance, ctx: AppContext): void {
  for (const done of [true, false]) {
    api.post<IdParams>(`/todos/:id/${done ? "complete" : "uncomplete"}`, { schema: { params: idParams } }, async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const { todo, role } = await loadTodo(ctx.db, user.id, request.params.id, "edit");
      let current = todo;
      if (role === "owner") {
        const completedAt = done ? (todo.completed_at ?? now) : null;
        current = { ...todo, completed: done ? 1 : 0, completed_at: completedAt, updated_at: now };
        await ctx.db
          .updateTable("todos")
          .set({ completed: current.completed, completed_at: completedAt, updated_at: now })
          .where("id", "=", todo.id)
          .execute();
      } else {
        // A participant completes the to-do for themself; the owner's completion is separate.
        await ctx.db
          .updateTable("todo_participants")
          .set({ completed: done ? 1 : 0, completed_at: done ? now : null })
          .where("todo_id", "=", todo.id)
          .where("user_id", "=", user.id)
          .execute();
      }
      await announceUpdate(ctx, current, user);
      return ok(await buildRecord(ctx.db, user.id, now, current));
    });
  }
}
