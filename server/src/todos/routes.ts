import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { okResponse, recordSchema, text, time } from "../http/response-schemas.js";
import { idParams, idText, type IdParams } from "../http/schemas.js";
import { loadTodo } from "./access.js";
import { announceParticipantChanges, announceUpdate } from "./announce.js";
import { participantIdsSchema, todoFieldProperties, type TodoFields } from "./fields.js";
import { buildRecord } from "./record.js";
import { todoResponse } from "./record-schema.js";
import { createTodo, deleteTodo, deleteTodos, updateTodo, type NewTodo } from "./todo-store.js";

export function registerTodoRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<IdParams>("/todos/:id", { schema: { params: idParams, response: todoResponse } }, async (request) => {
    const { user } = signedIn(request);
    const { todo } = await loadTodo(ctx.db, user.id, request.params.id, "view");
    return ok(await buildRecord(ctx.db, user.id, ctx.clock(), todo));
  });

  api.post<{ Body: NewTodo }>(
    "/todos",
    {
      schema: {
        body: { type: "object", required: ["name"], properties: { ...todoFieldProperties, participant_user_ids: participantIdsSchema } },
        response: todoResponse,
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const { row, participants } = await createTodo(ctx.db, user.id, request.body, now);
      await announceParticipantChanges(ctx, row, user, { added: participants, removed: [] });
      return ok(await buildRecord(ctx.db, user.id, now, row));
    },
  );

  // The page sends both full and partial bodies with PUT (moving to a group sends only group_id),
  // so PUT and PATCH change exactly the fields they carry.
  for (const method of ["patch", "put"] as const) {
    api[method]<IdParams & { Body: TodoFields }>(
      "/todos/:id",
      { schema: { params: idParams, body: { type: "object", properties: todoFieldProperties }, response: todoResponse } },
      async (request) => {
        const { user } = signedIn(request);
        const now = ctx.clock();
        const { todo, changed } = await updateTodo(ctx.db, user.id, request.params.id, request.body, now);
        if (changed) await announceUpdate(ctx, todo, user);
        return ok(await buildRecord(ctx.db, user.id, now, todo));
      },
    );
  }

  api.delete<IdParams>("/todos/:id", { schema: { params: idParams, response: okResponse(recordSchema({ id: text, deleted_at: time })) } }, async (request) => {
    const { user } = signedIn(request);
    const now = ctx.clock();
    const todo = await deleteTodo(ctx.db, user.id, request.params.id, now);
    await announceUpdate(ctx, todo, user);
    return ok({ id: todo.id, deleted_at: now });
  });

  api.post<{ Body: { todo_ids: string[] } }>(
    "/todos/batch-delete",
    {
      schema: {
        body: {
          type: "object",
          required: ["todo_ids"],
          properties: { todo_ids: { type: "array", minItems: 1, maxItems: 200, items: idText } },
        },
        response: okResponse(recordSchema({ deleted_ids: { type: "array", items: text }, deleted_at: time })),
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const ids = [...new Set(request.body.todo_ids)];
      const deleted = await deleteTodos(ctx.db, user.id, ids, now);
      for (const todo of deleted) await announceUpdate(ctx, todo, user);
      return ok({ deleted_ids: ids, deleted_at: now });
    },
  );
}
