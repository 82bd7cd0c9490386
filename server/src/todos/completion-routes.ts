import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { idParams, type IdParams } from "../http/schemas.js";
import { announceUpdate } from "./announce.js";
import { buildRecord } from "./record.js";
import { todoResponse } from "./record-schema.js";
import { setCompletion } from "./todo-store.js";

export function registerCompletionRoutes(api: FastifyInstance, ctx: AppContext): void {
  for (const done of [true, false]) {
    api.post<IdParams>(`/todos/:id/${done ? "complete" : "uncomplete"}`, { schema: { params: idParams, response: todoResponse } }, async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const todo = await setCompletion(ctx.db, user, request.params.id, done, now);
      await announceUpdate(ctx, todo, user);
      return ok(await buildRecord(ctx.db, user.id, now, todo));
    });
  }
}
