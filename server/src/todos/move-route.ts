import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { idParams, moveBody, type IdParams, type MoveBody } from "../http/schemas.js";
import { buildRecord } from "./record.js";
import { todoResponse } from "./record-schema.js";
import { moveTodo } from "./todo-store.js";

/** Moves a to-do within its owner's manual order. */
export function registerMoveRoute(api: FastifyInstance, ctx: AppContext): void {
  api.post<IdParams & { Body: MoveBody<"todo"> }>(
    "/todos/:id/move",
    { schema: { params: idParams, body: moveBody("todo"), response: todoResponse } },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const { previous_todo_id: previous = null, next_todo_id: next = null } = request.body;
      const moved = await moveTodo(ctx.db, user.id, request.params.id, previous, next, now);
      return ok(await buildRecord(ctx.db, user.id, now, moved));
    },
  );
}
