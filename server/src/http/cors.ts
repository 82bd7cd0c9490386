import cors from "@fastify/cors";
import type { FastifyInstance } from "fastify";

/** The page's own scheme and pages served from the loopback host (the Vite dev server, browser tests). */
const BUILT_IN_ORIGINS = [/^app:\/\/localhost$/, /^https?:\/\/(localhost|127\.0\.0\.1|\[::1\])(:\d+)?$/];

export function isAllowedOrigin(origin: string, extra: string[]): boolean {
  return extra.includes(origin) || BUILT_IN_ORIGINS.some((pattern) => pattern.test(origin));
}

/**
 * Pages running in a browser call the service cross-origin with a bearer token, so preflights
 * must pass; no cookies are used, so credentials are never allowed.
 */
export async function registerCors(app: FastifyInstance, extraOrigins: string[]): Promise<void> {
  await app.register(cors, {
    origin: (origin, done) => done(null, origin === undefined || isAllowedOrigin(origin, extraOrigins)),
    methods: ["GET", "POST", "PUT", "PATCH", "DELETE"],
    allowedHeaders: ["Content-Type", "Authorization", "X-Device-Id"],
    credentials: false,
    maxAge: 600,
  });
}
