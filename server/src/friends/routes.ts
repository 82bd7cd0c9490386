// Friends, friend groups, friend requests, user search and invitation links. Each handler reads
// its schema, the signed-in user, makes one store call and answers in the envelope.
import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { pagingProperties, type PagingQuery } from "../http/paging.js";
import { confirmLink, createLink, resolveLink, type ConfirmBody, type NewActionLink } from "./action-link-store.js";
import { joinNotifications } from "./announce-join.js";
import { deleteFriend, listFriends, updateFriend, type FriendChange } from "./friend-store.js";
import { createGroup, deleteGroup, friendGroupRecord, listGroups, renameGroup } from "./group-store.js";
import { actOnRequest, listRequests, requestRecord, sendRequest, type NewFriendRequest, type RequestAction, type RequestDirection } from "./request-store.js";
import { pushFriendRequest } from "./request-push.js";
import { searchByPhone } from "./search-store.js";
import { loadFriendSettings, type FriendSettings } from "./settings.js";

const id = { type: "string", minLength: 1, maxLength: 64 } as const;
const idParams = { type: "object", properties: { id } } as const;
const userParams = { type: "object", properties: { userId: id } } as const;
const tokenParams = { type: "object", properties: { token: { type: "string", minLength: 1, maxLength: 200 } } } as const;
const nameBody = {
  type: "object",
  required: ["name"],
  additionalProperties: false,
  properties: { name: { type: "string", minLength: 1, maxLength: 16 } },
} as const;
const nullableText = (maxLength: number) => ({ type: ["string", "null"], maxLength }) as const;

export function registerFriendRoutes(api: FastifyInstance, ctx: AppContext, settings: FriendSettings = loadFriendSettings()): void {
  api.get<{ Querystring: { phone: string } }>(
    "/users/search",
    {
      schema: {
        querystring: { type: "object", required: ["phone"], properties: { phone: { type: "string", pattern: "^1[0-9]{10}$" } } },
      },
      config: { validationCode: "INVALID_PHONE" },
    },
    async (request) => {
      const { user } = signedIn(request);
      return ok(await searchByPhone(ctx.db, ctx.config.database.kind, user.id, request.query.phone, settings.userSearchesPerHour, ctx.clock()));
    },
  );

  api.get<{ Querystring: PagingQuery }>(
    "/friends",
    { schema: { querystring: { type: "object", properties: pagingProperties } } },
    async (request) => {
      const { user } = signedIn(request);
      return ok(await listFriends(ctx.db, user.id, request.query));
    },
  );

  api.patch<{ Params: { userId: string }; Body: FriendChange }>(
    "/friends/:userId",
    {
      schema: {
        params: userParams,
        body: {
          type: "object",
          minProperties: 1,
          additionalProperties: false,
          properties: { remark: nullableText(48), group_id: id },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      return ok(await ctx.db.transaction().execute((trx) => updateFriend(trx, user.id, request.params.userId, request.body)));
    },
  );

  api.delete<{ Params: { userId: string } }>("/friends/:userId", { schema: { params: userParams } }, async (request) => {
    const { user } = signedIn(request);
    await ctx.db.transaction().execute((trx) => deleteFriend(trx, user.id, request.params.userId));
    return ok({ user_id: request.params.userId });
  });

  api.get("/friend-groups", async (request) => {
    const { user } = signedIn(request);
    return ok({ items: (await listGroups(ctx.db, user.id, ctx.clock())).map(friendGroupRecord) });
  });

  api.post<{ Body: { name: string } }>("/friend-groups", { schema: { body: nameBody } }, async (request) => {
    const { user } = signedIn(request);
    const now = ctx.clock();
    return ok(friendGroupRecord(await ctx.db.transaction().execute((trx) => createGroup(trx, user.id, request.body.name, now))));
  });

  api.patch<{ Params: { id: string }; Body: { name: string } }>(
    "/friend-groups/:id",
    { schema: { params: idParams, body: nameBody } },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const row = await ctx.db.transaction().execute((trx) => renameGroup(trx, user.id, request.params.id, request.body.name, now));
      return ok(friendGroupRecord(row));
    },
  );

  api.delete<{ Params: { id: string } }>("/friend-groups/:id", { schema: { params: idParams } }, async (request) => {
    const { user } = signedIn(request);
    const now = ctx.clock();
    await ctx.db.transaction().execute((trx) => deleteGroup(trx, user.id, request.params.id, now));
    return ok({ id: request.params.id });
  });

  api.post<{ Body: NewFriendRequest }>(
    "/friend-requests",
    {
      schema: {
        body: {
          type: "object",
          additionalProperties: false,
          properties: {
            phone: { type: "string", pattern: "^1[0-9]{10}$" },
            to_user_id: id,
            message: nullableText(100),
            remark: nullableText(48),
            group_id: { type: ["string", "null"], maxLength: 64 },
          },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const row = await ctx.db.transaction().execute((trx) => sendRequest(trx, user.id, request.body, now));
      await pushFriendRequest(ctx, row);
      return ok(await requestRecord(ctx.db, row));
    },
  );

  api.get<{ Querystring: PagingQuery & { direction: RequestDirection } }>(
    "/friend-requests",
    {
      schema: {
        querystring: {
          type: "object",
          properties: { ...pagingProperties, direction: { type: "string", enum: ["incoming", "outgoing"], default: "incoming" } },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      return ok(await listRequests(ctx.db, user.id, request.query.direction, request.query));
    },
  );

  api.post<{ Params: { id: string; action: RequestAction } }>(
    "/friend-requests/:id/:action",
    {
      schema: {
        params: { type: "object", properties: { id, action: { type: "string", enum: ["accept", "reject", "cancel"] } } },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      const row = await ctx.db
        .transaction()
        .execute((trx) => actOnRequest(trx, user.id, request.params.id, request.params.action, now));
      await pushFriendRequest(ctx, row, request.params.action);
      return ok(await requestRecord(ctx.db, row));
    },
  );

  api.post<{ Body: NewActionLink }>(
    "/action-links",
    {
      schema: {
        body: {
          type: "object",
          required: ["kind"],
          additionalProperties: false,
          properties: { kind: { type: "string", enum: ["friend_request_accept", "todo_join"] }, todo_id: id },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      return ok(await createLink(ctx.db, user.id, request.body, settings.actionLinkTtlHours, ctx.clock()));
    },
  );

  api.post<{ Params: { token: string } }>("/action-links/:token/resolve", { schema: { params: tokenParams } }, async (request) => {
    const { user } = signedIn(request);
    return ok(await resolveLink(ctx.db, user.id, request.params.token, ctx.clock()));
  });

  api.post<{ Params: { token: string }; Body: ConfirmBody | undefined }>(
    "/action-links/:token/confirm",
    {
      schema: {
        params: tokenParams,
        body: {
          type: ["object", "null"],
          additionalProperties: false,
          properties: { recipient_group_id: { type: ["string", "null"], maxLength: 64 }, remark: nullableText(48) },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const now = ctx.clock();
      // The join and its notices commit together; they are pushed once committed.
      const { confirmed, notices } = await ctx.db.transaction().execute(async (trx) => {
        const confirmed = await confirmLink(trx, user.id, request.params.token, request.body ?? {}, now);
        return { confirmed, notices: await ctx.notifier.store(trx, await joinNotifications(trx, confirmed, user)) };
      });
      await ctx.notifier.publish(notices);
      return ok({ kind: confirmed.kind, confirmed: true, todo_id: confirmed.todo?.id ?? null });
    },
  );
}
