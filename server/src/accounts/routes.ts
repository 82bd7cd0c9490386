import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { badRequest, ok, ServiceError } from "../http/envelope.js";
import { optionalText } from "../http/text.js";
import { checkPhoneChangeRecipient } from "./phone-change.js";
import { CODE_SCENES, type CodeScene } from "./verification.js";
import { findOrCreateUser, isValidTimezone, userRecord } from "./users.js";

const open: RouteConfig = { access: "open" };
/** An account still waiting for its phone may sign out (and bind, see the WeChat routes). */
const phoneOptional: RouteConfig = { phoneOptional: true };
export const NICKNAME_MAX_LENGTH = 20;

export function registerAccountRoutes(api: FastifyInstance, ctx: AppContext): void {
  api.post<{ Body: { phone?: unknown; agreed_terms?: unknown; scene?: CodeScene } }>(
    "/verification-codes",
    {
      config: open,
      schema: {
        body: { type: "object", properties: { scene: { type: "string", enum: [...CODE_SCENES] } } },
      },
    },
    async (request) => {
      const deviceHeader = request.headers["x-device-id"];
      // Without a device id the caller's address stands in, so header-less callers do not share one limit.
      const deviceId = (Array.isArray(deviceHeader) ? deviceHeader[0] : deviceHeader)?.trim().slice(0, 128) || `ip:${request.ip}`;
      const scene = request.body.scene ?? "login_register";
      checkPhoneChangeRecipient(scene, request.auth?.user ?? null, request.body.phone);
      const answer = await ctx.codes.send({
        phone: request.body.phone,
        agreedTerms: request.body.agreed_terms,
        scene,
        deviceId,
        address: request.ip,
      });
      return ok(answer);
    },
  );

  api.post<{ Body: { phone?: unknown; code?: unknown } }>(
    "/login",
    { config: open, schema: { body: { type: "object" } } },
    async (request) => {
      const phone = await ctx.codes.consume(request.body.phone, request.body.code, "login_register");
      const { user, isNew } = await findOrCreateUser(ctx.db, ctx.clock, phone);
      if (user.status !== "active") throw new ServiceError(403, "INACTIVE_USER");
      const { token } = await ctx.sessions.create(user.id);
      return ok({ token, user: userRecord(user), is_new_user: isNew });
    },
  );

  api.post("/logout", { config: phoneOptional }, async (request) => {
    const { session } = signedIn(request);
    await ctx.sessions.revoke(session.id);
    // The session's sockets may be held by any service process.
    await ctx.pushes.publish({ type: "session-ended", session_id: session.id });
    return ok(null);
  });

  // A session check of an account without a phone answers PHONE_BINDING_REQUIRED, which sends the
  // page to its binding screen even when it lost track of the pending binding.
  api.get("/me", async (request) => ok(userRecord(signedIn(request).user)));

  api.get("/session", async (request) => {
    const { user, session } = signedIn(request);
    return ok({
      user: userRecord(user),
      session: { id: session.id, created_at: session.created_at, expires_at: session.expires_at },
    });
  });

  api.patch<{ Body: { nickname?: string; timezone?: string; avatar?: string } }>(
    "/me",
    {
      schema: {
        body: {
          type: "object",
          properties: {
            nickname: { type: "string" },
            timezone: { type: "string" },
            avatar: { type: "string", maxLength: 2048 },
          },
        },
      },
    },
    async (request) => {
      const { user } = signedIn(request);
      const changes: { nickname?: string; timezone?: string; avatar?: string; updated_at: number } = {
        updated_at: ctx.clock(),
      };
      if (request.body.nickname !== undefined) {
        // A nickname of invisible characters only is no nickname: the display name falls back.
        const nickname = optionalText(request.body.nickname);
        if ([...nickname].length > NICKNAME_MAX_LENGTH) throw badRequest("NICKNAME_TOO_LONG");
        changes.nickname = nickname;
      }
      if (request.body.timezone !== undefined) changes.timezone = checkTimezone(request.body.timezone);
      if (request.body.avatar !== undefined) changes.avatar = request.body.avatar.trim();
      await ctx.db.updateTable("users").set(changes).where("id", "=", user.id).execute();
      return ok(userRecord({ ...user, ...changes }));
    },
  );

  api.put<{ Body: { timezone: string } }>(
    "/timezone",
    {
      config: { validationCode: "INVALID_TIMEZONE" } satisfies RouteConfig,
      schema: {
        body: { type: "object", required: ["timezone"], properties: { timezone: { type: "string" } } },
      },
    },
    async (request) => {
      const timezone = checkTimezone(request.body.timezone);
      await ctx.db
        .updateTable("users")
        .set({ timezone, updated_at: ctx.clock() })
        .where("id", "=", signedIn(request).user.id)
        .execute();
      return ok({ timezone });
    },
  );
}

function checkTimezone(value: string): string {
  const zone = value.trim();
  if (!isValidTimezone(zone)) throw badRequest("INVALID_TIMEZONE");
  return zone;
}
