import type { FastifyError, FastifyReply, FastifyRequest } from "fastify";
import { failureEnvelope, ServiceError } from "./envelope.js";
import { routeConfig } from "./auth.js";

const FRAMEWORK_CODES: Record<number, string> = {
  404: "NOT_FOUND",
  405: "METHOD_NOT_ALLOWED",
  413: "PAYLOAD_TOO_LARGE",
  415: "UNSUPPORTED_MEDIA_TYPE",
};

/** Turns every failure into the envelope; anything unexpected is logged and answered as INTERNAL. */
export function toServiceError(error: FastifyError | Error, request: FastifyRequest): ServiceError {
  if (error instanceof ServiceError) return error;
  const fastifyError = error as FastifyError;
  if (fastifyError.validation) {
    const first = fastifyError.validation[0];
    const where = `${fastifyError.validationContext ?? "body"}${first?.instancePath ?? ""}`;
    const code = routeConfig(request).validationCode ?? "INVALID_REQUEST";
    return new ServiceError(400, code, `${where} ${first?.message ?? "is invalid"}`);
  }
  const status = fastifyError.statusCode;
  if (status !== undefined && status >= 400 && status < 500) {
    return new ServiceError(status, FRAMEWORK_CODES[status] ?? "INVALID_REQUEST", fastifyError.message);
  }
  return new ServiceError(500, "INTERNAL");
}

export function errorHandler(error: FastifyError, request: FastifyRequest, reply: FastifyReply) {
  const serviceError = toServiceError(error, request);
  if (serviceError.status >= 500 && serviceError.code !== "NOT_READY") request.log.error({ err: error }, "request failed");
  return reply.status(serviceError.status).send(failureEnvelope(serviceError));
}
