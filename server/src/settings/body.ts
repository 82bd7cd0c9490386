import type { FastifyError, FastifyReply, FastifyRequest } from "fastify";
import { ServiceError, badRequest } from "../http/envelope.js";
import { errorHandler } from "../http/errors.js";

/** Settings are a handful of fields and the board's view preferences; far below the service's own limit. */
export const SETTINGS_BODY_LIMIT_BYTES = 64 * 1024;

const UNREADABLE_BODY_CODES = new Set(["FST_ERR_CTP_BODY_TOO_LARGE", "FST_ERR_CTP_INVALID_CONTENT_LENGTH"]);

/**
 * A settings body that cannot be read (broken JSON, or more than the settings limit) is a
 * malformed settings body like any other, answered INVALID_SETTINGS before anything is stored.
 */
export function settingsErrorHandler(error: FastifyError, request: FastifyRequest, reply: FastifyReply) {
  const unreadable =
    UNREADABLE_BODY_CODES.has(error.code) || (error instanceof ServiceError && error.status === 400 && error.code === "INVALID_REQUEST");
  if (!unreadable) return errorHandler(error, request, reply);
  const detail = error.code === "FST_ERR_CTP_BODY_TOO_LARGE" ? `body is larger than ${SETTINGS_BODY_LIMIT_BYTES} bytes` : "body is not valid JSON";
  return errorHandler(badRequest("INVALID_SETTINGS", detail) as unknown as FastifyError, request, reply);
}
