import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { UserRow } from "../db/schema.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { okResponse } from "../http/response-schemas.js";
import { idParams, idText, moveBody, textSchema, type IdParams, type MoveBody } from "../http/schemas.js";
import { announceUpdate } from "./announce.js";
import { subtaskRecord } from "./record.js";
import { subtaskSchema } from "./record-schema.js";
import { createSubtask, deleteSubtask, moveSubtask, updateSubtask, type SubtaskChange } from "./subtask-store.js";

const params = { type: "object", properties: { id: idText, subtaskId: idText } } as const;
type Params = { Params: { id: string; subtaskId: string } };
type Change = { name?: string; completed?: boolean };

const changeBody = { type: "object", properties: { name: textSchema(500), completed: { type: "boolean" } } } as const;
const subtaskResponse = okResponse(subtaskSchema);

export function registerSubtaskRoutes(api: FastifyInstance, ctx: AppContext): void {
  /** Every subtask change is a change of its to-do, which its other members hear of. */
  async function answer(user: UserRow, change: SubtaskChange) {
    await announceUpdate(ctx, change.todo, user);
    return ok(subtaskRecord(change.subtask));
  }

  api.post<IdParams & { Body: Change & { name: string } }>(
    "/todos/:id/subtasks",
    { schema: { params: idParams, body: { ...changeBody, required: ["name"] }, response: subtaskResponse } },
    async (request) => {
      const { user } = signedIn(request);
      return answer(user, await createSubtask(ctx.db, user.id, request.params.id, request.body, ctx.clock()));
    },
  );

  for (const method of ["patch", "put"] as const) {
    api[method]<Params & { Body: Change }>(
      "/todos/:id/subtasks/:subtaskId",
      { schema: { params, body: changeBody, response: subtaskResponse } },
      async (request) => {
        const { user } = signedIn(request);
        const { id, subtaskId } = request.params;
        return answer(user, await updateSubtask(ctx.db, user.id, id, subtaskId, request.body, ctx.clock()));
      },
    );
  }

  api.delete<Params>("/todos/:id/subtasks/:subtaskId", { schema: { params, response: subtaskResponse } }, async (request) => {
    const { user } = signedIn(request);
    return answer(user, await deleteSubtask(ctx.db, user.id, request.params.id, request.params.subtaskId, ctx.clock()));
  });

  api.post<Params & { Body: MoveBody<"subtask"> }>(
    "/todos/:id/subtasks/:subtaskId/move",
    { schema: { params, body: moveBody("subtask"), response: subtaskResponse } },
    async (request) => {
      const { user } = signedIn(request);
      const { previous_subtask_id: previous = null, next_subtask_id: next = null } = request.body;
      const { id, subtaskId } = request.params;
      return answer(user, await moveSubtask(ctx.db, user.id, id, subtaskId, previous, next, ctx.clock()));
    },
  );
}
