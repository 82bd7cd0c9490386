import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn } from "../http/auth.js";
import { ok } from "../http/envelope.js";
import { PhoneChanges } from "./phone-change.js";
import { userRecord } from "./users.js";

export function registerPhoneChangeRoutes(api: FastifyInstance, ctx: AppContext): void {
  const changes = new PhoneChanges(ctx.db, ctx.clock, ctx.codes);

  api.post<{ Body: { code?: unknown } }>("/me/phone/verify-old", { schema: { body: { type: "object" } } }, async (request) =>
    ok(await changes.verifyOld(signedIn(request).user, request.body.code)),
  );

  api.patch<{ Body: { phone?: unknown; code?: unknown; change_phone_key?: unknown } }>(
    "/me/phone",
    { schema: { body: { type: "object" } } },
    async (request) => {
      const { user } = signedIn(request);
      const phone = await changes.change(user, {
        phone: request.body.phone,
        code: request.body.code,
        changePhoneKey: request.body.change_phone_key,
      });
      ctx.log.info(`[account] phone changed for account ${user.id}`);
      return ok(userRecord({ ...user, phone, updated_at: ctx.clock() }));
    },
  );
}
