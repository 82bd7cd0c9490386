import type { FastifyInstance, FastifyRequest } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { conflict, ok } from "../http/envelope.js";
import { userRecord } from "../accounts/users.js";
import type { WechatLogins } from "./login-sessions.js";
import type { WechatProvider } from "./provider.js";

const open: RouteConfig = { access: "open" };
const stateParams = { type: "object", properties: { state: { type: "string", maxLength: 128 } } } as const;

export function serviceOrigin(request: FastifyRequest): string {
  return `${request.protocol}://${request.host}`;
}

/** The QR login the sign-in view drives, and binding a phone to the account it opened. */
export function registerWechatRoutes(api: FastifyInstance, ctx: AppContext, logins: WechatLogins, provider: WechatProvider): void {
  api.post("/wechat/login-sessions", { config: open }, async (request) => {
    await ctx.counters.takeOrRefuse(`wechat-logins:address:${request.ip}`, ctx.limits.wechatLoginsPerMinute, 60, ctx.clock());
    const { state, expires_at } = await logins.create();
    return ok({ auth_url: provider.authUrl(state, serviceOrigin(request)), state, expires_at });
  });

  api.get<{ Params: { state: string } }>(
    "/wechat/login-sessions/:state",
    { config: open, schema: { params: stateParams } },
    async (request) => ok(await logins.poll(request.params.state)),
  );

  api.post<{ Body: { phone?: unknown; code?: unknown } }>(
    "/wechat/phone-bind",
    { config: { phoneOptional: true } satisfies RouteConfig, schema: { body: { type: "object" } } },
    async (request) => {
      const { user } = signedIn(request);
      if (user.phone !== null) throw conflict("PHONE_ALREADY_BOUND");
      // The code proves the phone is the caller's before anything about its owner is told.
      const phone = await ctx.codes.consume(request.body.phone, request.body.code, "change_phone");
      const owner = await ctx.db.selectFrom("users").select("id").where("phone", "=", phone).executeTakeFirst();
      if (owner) throw conflict("PHONE_ALREADY_EXISTS");
      const now = ctx.clock();
      let updated;
      try {
        updated = await ctx.db
          .updateTable("users")
          .set({ phone, updated_at: now })
          .where("id", "=", user.id)
          .where("phone", "is", null)
          .executeTakeFirst();
      } catch (error) {
        // Another account took the phone between the check and the update.
        const taken = await ctx.db.selectFrom("users").select("id").where("phone", "=", phone).executeTakeFirst();
        if (taken) throw conflict("PHONE_ALREADY_EXISTS");
        throw error;
      }
      if (Number(updated.numUpdatedRows) !== 1) throw conflict("PHONE_ALREADY_BOUND");
      ctx.log.info(`[wechat] phone bound to account ${user.id}`);
      return ok(userRecord({ ...user, phone, updated_at: now }));
    },
  );
}
