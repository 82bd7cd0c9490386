import crypto from "node:crypto";
import type { FastifyInstance } from "fastify";
import { accountDb } from "../accounts/tables.js";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { badRequest, ok } from "../http/envelope.js";

export const FEEDBACK_BODY_LIMIT_BYTES = 8 * 1024;

const feedbackSchema = {
  type: "object",
  required: ["id", "type"],
  additionalProperties: false,
  properties: {
    id: { type: "string", minLength: 1, maxLength: 64 },
    type: { type: "string", enum: ["suggestion", "bug", "complaint"] },
    content: { type: "string", maxLength: 500 },
    contact: { type: "string", maxLength: 80 },
    image_count: { type: "integer", minimum: 0, maximum: 6 },
    created_at: { type: "string", maxLength: 64 },
  },
} as const;

interface FeedbackBody {
  id: string;
  type: string;
  content?: string;
  contact?: string;
  image_count?: number;
}

/** Feedback of the signed-in user. The page's record id makes a resend after a lost answer harmless. */
export function registerFeedbackRoutes(api: FastifyInstance, ctx: AppContext): void {
  const db = accountDb(ctx.db);
  api.post<{ Body: FeedbackBody }>(
    "/feedback",
    { config: { validationCode: "INVALID_FEEDBACK" } satisfies RouteConfig, bodyLimit: FEEDBACK_BODY_LIMIT_BYTES, schema: { body: feedbackSchema } },
    async (request) => {
      const userId = signedIn(request).user.id;
      const content = (request.body.content ?? "").trim();
      const imageCount = request.body.image_count ?? 0;
      if (content === "" && imageCount === 0) throw badRequest("INVALID_FEEDBACK", "content or an image is needed");
      const existing = await db.selectFrom("feedback").select("id").where("user_id", "=", userId).where("client_id", "=", request.body.id).executeTakeFirst();
      if (existing) return ok({ id: existing.id });
      const id = crypto.randomUUID();
      await db
        .insertInto("feedback")
        .values({ id, user_id: userId, client_id: request.body.id, kind: request.body.type, content, contact: (request.body.contact ?? "").trim(), image_count: imageCount, created_at: ctx.clock() })
        .onConflict((conflict) => conflict.columns(["user_id", "client_id"]).doNothing())
        .execute();
      return ok({ id });
    },
  );
}
