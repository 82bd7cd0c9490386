import type { FastifyRequest } from "fastify";
import type { SignedIn } from "../accounts/sessions.js";
import type { AppContext } from "../context.js";
import { ServiceError, unauthorized } from "./envelope.js";

/**
 * How a route is reached: "user" needs a valid bearer session, "open" takes one when given
 * (sign-in, analytics), "socket" checks the token from the query itself.
 */
export type Access = "user" | "open" | "socket";

export interface RouteConfig {
  access?: Access;
  /** A signed-in account without a phone may use this route (it must bind one before anything else). */
  phoneOptional?: boolean;
  /** The error code a schema failure answers with on this route (default INVALID_REQUEST). */
  validationCode?: string;
}

declare module "fastify" {
  interface FastifyRequest {
    auth: SignedIn | null;
  }
}

export function bearerToken(header: string | undefined): string | null {
  if (!header) return null;
  const match = /^Bearer\s+(\S+)\s*$/i.exec(header);
  return match ? match[1] : null;
}

export function routeConfig(request: FastifyRequest): RouteConfig {
  return (request.routeOptions.config ?? {}) as RouteConfig;
}

export async function resolveSession(ctx: AppContext, token: string): Promise<SignedIn> {
  const signedIn = await ctx.sessions.find(token);
  if (!signedIn) throw unauthorized("INVALID_SESSION");
  if (signedIn.user.status !== "active") throw new ServiceError(403, "INACTIVE_USER");
  return signedIn;
}

export function authHook(ctx: AppContext) {
  return async (request: FastifyRequest): Promise<void> => {
    const access = routeConfig(request).access ?? "user";
    if (access === "socket") return;
    const token = bearerToken(request.headers.authorization);
    if (!token) {
      if (access === "open") return;
      throw unauthorized("UNAUTHORIZED");
    }
    if (access === "open") {
      // A stale token must not stop anyone from signing in again.
      request.auth = await ctx.sessions.find(token);
      return;
    }
    const signedIn = await resolveSession(ctx, token);
    if (signedIn.user.phone === null && !routeConfig(request).phoneOptional) {
      throw new ServiceError(403, "PHONE_BINDING_REQUIRED");
    }
    request.auth = signedIn;
  };
}

export function signedIn(request: FastifyRequest): SignedIn {
  if (!request.auth) throw unauthorized("UNAUTHORIZED");
  return request.auth;
}
