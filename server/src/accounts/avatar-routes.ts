import type { FastifyError, FastifyInstance, FastifyReply, FastifyRequest } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { badRequest, notFound, ok } from "../http/envelope.js";
import { errorHandler } from "../http/errors.js";
import { serviceOrigin } from "../wechat/routes.js";
import { AVATAR_MAX_BYTES, checkAvatar, readAvatar, saveAvatar } from "./avatar-store.js";
import { boundaryOf, formFile } from "./multipart.js";
import { userRecord } from "./users.js";

/** Room for the multipart framing around a picture of the largest allowed size. */
const AVATAR_BODY_LIMIT = AVATAR_MAX_BYTES + 64 * 1024;
export const AVATAR_PATH = "/avatars";

/** A body past the limit is a picture that is too large, refused before anything is stored. */
function avatarErrorHandler(error: FastifyError, request: FastifyRequest, reply: FastifyReply) {
  if (error.code === "FST_ERR_CTP_BODY_TOO_LARGE") {
    return errorHandler(badRequest("AVATAR_TOO_LARGE") as unknown as FastifyError, request, reply);
  }
  return errorHandler(error, request, reply);
}

export function registerAvatarRoutes(api: FastifyInstance, ctx: AppContext): void {
  void api.register(async (scope) => {
    scope.addContentTypeParser("multipart/form-data", { parseAs: "buffer", bodyLimit: AVATAR_BODY_LIMIT }, (_request, body, done) => {
      done(null, body);
    });

    scope.patch("/me/avatar", { bodyLimit: AVATAR_BODY_LIMIT, errorHandler: avatarErrorHandler }, async (request) => {
      const { user } = signedIn(request);
      const boundary = boundaryOf(request.headers["content-type"]);
      const file = Buffer.isBuffer(request.body) && boundary ? formFile(request.body, boundary, "file") : null;
      if (!file) throw badRequest("AVATAR_REQUIRED");
      const contentType = checkAvatar(file.data);
      const origin = serviceOrigin(request);
      const url = await saveAvatar(ctx.db, ctx.clock, user.id, file.data, contentType, (name) => `${origin}/api/v1${AVATAR_PATH}/${name}`);
      return ok({ url, user: userRecord({ ...user, avatar: url }) });
    });
  });

  api.get<{ Params: { name: string } }>(
    `${AVATAR_PATH}/:name`,
    { config: { access: "open" } satisfies RouteConfig, schema: { params: { type: "object", properties: { name: { type: "string", maxLength: 64 } } } } },
    async (request, reply) => {
      const avatar = await readAvatar(ctx.db, request.params.name);
      if (!avatar) throw notFound("avatar");
      return reply
        .header("Content-Type", avatar.contentType)
        .header("X-Content-Type-Options", "nosniff")
        .header("Content-Security-Policy", "default-src 'none'")
        .header("Cache-Control", "public, max-age=31536000, immutable")
        .send(avatar.data);
    },
  );
}
