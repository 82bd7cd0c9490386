import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { Executor } from "../db/database.js";
import type { TodoSubtaskRow } from "../db/schema.js";
import { signedIn } from "../http/auth.js";
import { notFound, ok } from "../http/envelope.js";
import { requiredText } from "../http/text.js";
import { ORDER_STEP, placeAt, targetIndex } from "../ordering.js";
import { loadTodo } from "./access.js";
import { announceUpdate } from "./announce.js";
import { subtaskRecord } from "./record.js";
import { liveSubtasks, newSubtask } from "./subtask-store.js";

const params = {
  type: "object",
  properties: { id: { type: "string", maxLength: 64 }, subtaskId: { type: "string", maxLength: 64 } },
} as const;
type Params = { Params: { id: string; subtaskId: string } };

const changeBody = {
  type: "object",
  properties: { name: { type: "string", maxLength: 500 }, completed: { type: "boolean" } },
} as const;

const cleanName = (name: string) => requiredText(name, "name");

async function loadSubtask(db: Executor, todoId: string, subtaskId: string): Promise<TodoSubtaskRow> {
  const subtask = await db
    .selectFrom("todo_subtasks")
    .selectAll()
    .where("id", "=", subtaskId)
    .where("todo_id", "=", todoId)
    .where("deleted_at", "is", null)
    .executeTakeFirst();
  if (!subtask) throw notFound("subtask");
  return subtask;
}

export function registerSubtaskRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.post<{ Params: { id: string }; Body: { name: string; completed?: boolean } }>(
    "/todos/:id/subtasks",
    { schema: { params, body: { ...changeBody, required: ["name"] } } },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const name = cleanName(request.body.name);
      const { todo, subtask } = await ctx.db.transaction().execute(async (trx) => {
        const { todo } = await loadTodo(trx, user.id, request.params.id, "edit");
        const last = (await liveSubtasks(trx, todo.id)).at(-1);
        const subtask = newSubtask(todo.id, name, (last?.sort_order ?? 0) + ORDER_STEP, now, request.body.completed ?? false);
        await trx.insertInto("todo_subtasks").values(subtask).execute();
        return { todo, subtask };
      });
      await announceUpdate(ctx, todo, user);
      return ok(subtaskRecord(subtask));
    },
  );

  for (const method of ["patch", "put"] as const) {
    api[method]<Params & { Body: { name?: string; completed?: boolean } }>(
      "/todos/:id/subtasks/:subtaskId",
      { schema: { params, body: changeBody } },
      async (request) => {
        const { user } = signedIn(request);
        const now = ctx.clock();
        const { todo, subtask } = await ctx.db.transaction().execute(async (trx) => {
          const { todo } = await loadTodo(trx, user.id, request.params.id, "edit");
          const current = await loadSubtask(trx, todo.id, request.params.subtaskId);
          const changes: Partial<TodoSubtaskRow> = { updated_at: now };
          if (request.body.name !== undefined) changes.name = cleanName(request.body.name);
          if (request.body.completed !== undefined) {
            changes.completed = request.body.completed ? 1 : 0;
            changes.completed_at = request.body.completed ? (current.completed_at ?? now) : null;
          }
          await trx.updateTable("todo_subtasks").set(changes).where("id", "=", current.id).execute();
          return { todo, subtask: { ...current, ...changes } };
        });
        await announceUpdate(ctx, todo, user);
        return ok(subtaskRecord(subtask));
      },
    );
  }

  api.delete<Params>("/todos/:id/subtasks/:subtaskId", { schema: { params } }, async (request) => {
    const { user } = signedIn(request);
    const now = ctx.clock();
    const { todo, subtask } = await ctx.db.transaction().execute(async (trx) => {
      const { todo } = await loadTodo(trx, user.id, request.params.id, "edit");
      const subtask = await loadSubtask(trx, todo.id, request.params.subtaskId);
      await trx.updateTable("todo_subtasks").set({ deleted_at: now, updated_at: now }).where("id", "=", subtask.id).execute();
      return { todo, subtask: { ...subtask, deleted_at: now, updated_at: now } };
    });
    await announceUpdate(ctx, todo, user);
    return ok(subtaskRecord(subtask));
  });

  api.post<Params & { Body: { previous_subtask_id?: string | null; next_subtask_id?: string | null } }>(
    "/todos/:id/subtasks/:subtaskId/move",
    {
      schema: {
        params,
        body: {
          type: "object",
          properties: {
            previous_subtask_id: { type: ["string", "null"], maxLength: 64 },
            next_subtask_id: { type: ["string", "null"], maxLength: 64 },
          },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const { todo, subtask } = await ctx.db.transaction().execute(async (trx) => {
        const { todo } = await loadTodo(trx, user.id, request.params.id, "edit");
        const subtask = await loadSubtask(trx, todo.id, request.params.subtaskId);
        const others = (await liveSubtasks(trx, todo.id)).filter((row) => row.id !== subtask.id);
        const index = targetIndex(others, request.body.previous_subtask_id ?? null, request.body.next_subtask_id ?? null);
        if (index === null) return { todo, subtask };
        if (index < 0) throw notFound("neighbour subtask");
        const placement = placeAt(others, index);
        for (const [id, sortOrder] of placement.renumbered ?? []) {
          await trx.updateTable("todo_subtasks").set({ sort_order: sortOrder }).where("id", "=", id).execute();
        }
        await trx
          .updateTable("todo_subtasks")
          .set({ sort_order: placement.sortOrder, updated_at: now })
          .where("id", "=", subtask.id)
          .execute();
        return { todo, subtask: { ...subtask, sort_order: placement.sortOrder, updated_at: now } };
      });
      await announceUpdate(ctx, todo, user);
      return ok(subtaskRecord(subtask));
    },
  );
}
