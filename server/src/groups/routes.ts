import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { pageOf, pagingProperties, type PagingQuery } from "../http/paging.js";
import { flag, nullableTime, number, okResponse, pageSchema, recordSchema, text, time } from "../http/response-schemas.js";
import { idParams, textSchema, type IdParams } from "../http/schemas.js";
import { createGroup, deleteGroup, groupRecord, listGroups, renameGroup } from "./store.js";

const nameBody = { type: "object", required: ["name"], properties: { name: textSchema(50) } } as const;
type NameBody = { Body: { name: string } };

const groupSchema = recordSchema({
  id: text,
  name: text,
  is_default: flag,
  sort_order: number,
  created_at: time,
  updated_at: time,
  deleted_at: nullableTime,
});
const groupResponse = okResponse(groupSchema);

export function registerGroupRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.get<{ Querystring: PagingQuery }>(
    "/todo-groups",
    { schema: { querystring: { type: "object", properties: pagingProperties }, response: okResponse(pageSchema(groupSchema)) } },
    async (request) => {
      const { rows, total } = await listGroups(ctx.db, signedIn(request).user.id, request.query);
      return ok(pageOf(rows.map(groupRecord), total, request.query));
    },
  );

  api.post<NameBody>("/todo-groups", { schema: { body: nameBody, response: groupResponse } }, async (request) => {
    const group = await createGroup(ctx.db, signedIn(request).user.id, request.body.name, ctx.clock());
    return ok(groupRecord(group));
  });

  for (const method of ["put", "patch"] as const) {
    api[method]<IdParams & NameBody>("/todo-groups/:id", { schema: { params: idParams, body: nameBody, response: groupResponse } }, async (request) => {
      const group = await renameGroup(ctx.db, signedIn(request).user.id, request.params.id, request.body.name, ctx.clock());
      return ok(groupRecord(group));
    });
  }

  api.delete<IdParams>("/todo-groups/:id", { schema: { params: idParams, response: groupResponse } }, async (request) => {
    const group = await deleteGroup(ctx.db, signedIn(request).user.id, request.params.id, ctx.clock());
    return ok(groupRecord(group));
  });
}
