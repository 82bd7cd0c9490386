import crypto from "node:crypto";
import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { TodoRow } from "../db/schema.js";
import { signedIn } from "../http/auth.js";
import { forbidden, notFound, ok } from "../http/envelope.js";
import { optionalText } from "../http/text.js";
import { ORDER_STEP } from "../ordering.js";
import { loadTodo } from "./access.js";
import { announceParticipantChanges, announceUpdate } from "./announce.js";
import { checkGroup, participantIdsSchema, rowChanges, sameRepeatRule, todoFieldProperties, type TodoFields } from "./fields.js";
import { checkParticipantIds, replaceParticipants } from "./participant-store.js";
import { buildRecord } from "./record.js";
import { newSubtask, replaceSubtasks } from "./subtask-store.js";

const idParams = { type: "object", properties: { id: { type: "string", maxLength: 64 } } } as const;
type IdParams = { Params: { id: string } };

export function registerTodoRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<IdParams>("/todos/:id", { schema: { params: idParams } }, async (request) => {
    const { user } = signedIn(request);
    const { todo } = await loadTodo(ctx.db, user.id, request.params.id, "view");
    return ok(await buildRecord(ctx.db, user.id, ctx.clock(), todo));
  });

  api.post<{ Body: TodoFields & { participant_user_ids?: string[] } }>(
    "/todos",
    {
      schema: {
        body: {
          type: "object",
          required: ["name"],
          properties: { ...todoFieldProperties, participant_user_ids: participantIdsSchema },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const body = request.body;
      const changes = rowChanges(body, { start_at: null, due_at: null, created_at: now });
      const { row, participants } = await ctx.db.transaction().execute(async (trx) => {
        await checkGroup(trx, user.id, body.group_id);
        const participants = await checkParticipantIds(trx, user.id, body.participant_user_ids ?? []);
        // New to-dos go to the top of the manual order, where the board shows them.
        const top = await trx
          .selectFrom("todos")
          .select((eb) => eb.fn.min<number>("sort_order").as("first"))
          .where("user_id", "=", user.id)
          .where("deleted_at", "is", null)
          .executeTakeFirst();
        const first = top?.first;
        const row: TodoRow = {
          id: crypto.randomUUID(),
          user_id: user.id,
          name: "",
          description: null,
          raw_input: null,
          source: "manual",
          priority: "medium",
          start_at: null,
          due_at: null,
          created_at: now,
          updated_at: now,
          deleted_at: null,
          completed: 0,
          completed_at: null,
          manual_status: "none",
          collapsed: 0,
          group_id: body.group_id ?? null,
          reminder_method: null,
          reminder_at: null,
          repeat_type: null,
          repeat_rule: null,
          repeat_rule_id: null,
          sort_order: first === null || first === undefined ? 0 : Number(first) - ORDER_STEP,
          ...changes,
        };
        await trx.insertInto("todos").values(row).execute();
        let position = 0;
        for (const subtask of body.subtasks ?? []) {
          const name = optionalText(subtask.name);
          if (name) await trx.insertInto("todo_subtasks").values(newSubtask(row.id, name, ++position * ORDER_STEP, now, subtask.completed)).execute();
        }
        await replaceParticipants(trx, row.id, participants, now);
        return { row, participants };
      });
      await announceParticipantChanges(ctx, row, user, { added: participants, removed: [] });
      return ok(await buildRecord(ctx.db, user.id, now, row));
    },
  );

  // The page sends both full and partial bodies with PUT (moving to a group sends only group_id),
  // so PUT and PATCH change exactly the fields they carry.
  for (const method of ["patch", "put"] as const) {
    api[method]<IdParams & { Body: TodoFields }>(
      "/todos/:id",
      { schema: { params: idParams, body: { type: "object", properties: todoFieldProperties } } },
      async (request) => {
        const { user } = signedIn(request);
        const now = ctx.clock();
        const body = request.body;
        const updated = await ctx.db.transaction().execute(async (trx) => {
          const { todo, role } = await loadTodo(trx, user.id, request.params.id, "edit");
          // Participants see no group (it is the owner's filing), so any group they send is refused.
          if (role === "participant" && body.group_id !== undefined) {
            throw forbidden("a participant cannot move the owner's to-do to another group");
          }
          // The rule sent back unchanged is no change: the occurrences keep their states.
          const ruleChanged = body.repeat_rule !== undefined && !sameRepeatRule(body.repeat_rule, todo.repeat_rule);
          if (ruleChanged && role === "participant") throw forbidden("only the owner may change the repeat rule");
          const changes = rowChanges(ruleChanged ? body : { ...body, repeat_rule: undefined }, todo);
          await checkGroup(trx, todo.user_id, body.group_id);
          if (body.subtasks !== undefined) await replaceSubtasks(trx, todo.id, body.subtasks, now);
          // A new rule makes new occurrences; states kept for the old ones would attach to the wrong days.
          if (ruleChanged) await trx.deleteFrom("todo_occurrences").where("todo_id", "=", todo.id).execute();
          if (Object.keys(changes).length === 0 && body.subtasks === undefined) return { todo, changed: false };
          const next = { ...todo, ...changes, updated_at: now };
          await trx.updateTable("todos").set({ ...changes, updated_at: now }).where("id", "=", todo.id).execute();
          return { todo: next, changed: true };
        });
        if (updated.changed) await announceUpdate(ctx, updated.todo, user);
        return ok(await buildRecord(ctx.db, user.id, now, updated.todo));
      },
    );
  }

  api.delete<IdParams>("/todos/:id", { schema: { params: idParams } }, async (request) => {
    const { user } = signedIn(request);
    const now = ctx.clock();
    const { todo } = await loadTodo(ctx.db, user.id, request.params.id, "own");
    await ctx.db.updateTable("todos").set({ deleted_at: now, updated_at: now }).where("id", "=", todo.id).execute();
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
          properties: { todo_ids: { type: "array", minItems: 1, maxItems: 200, items: { type: "string", maxLength: 64 } } },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const ids = [...new Set(request.body.todo_ids)];
      // All or nothing: one id the user does not own leaves every to-do in place.
      const deleted = await ctx.db.transaction().execute(async (trx) => {
        const owned = await trx
          .selectFrom("todos")
          .selectAll()
          .where("id", "in", ids)
          .where("user_id", "=", user.id)
          .where("deleted_at", "is", null)
          .execute();
        if (owned.length !== ids.length) throw notFound("todo");
        await trx.updateTable("todos").set({ deleted_at: now, updated_at: now }).where("id", "in", ids).execute();
        return owned;
      });
      for (const todo of deleted) await announceUpdate(ctx, todo, user);
      return ok({ deleted_ids: ids, deleted_at: now });
    },
  );
}
