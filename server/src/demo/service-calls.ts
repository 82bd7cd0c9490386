import type { FastifyInstance } from "fastify";

export type ServiceCall = <T>(method: "GET" | "POST" | "PATCH" | "PUT", path: string, body?: unknown) => Promise<T>;

/**
 * Calls the service's own routes in process as the holder of `token`, so the demo data goes through
 * exactly the checks, defaults and notifications that the app's requests go through.
 */
export function serviceCaller(app: FastifyInstance, token: string): ServiceCall {
  return async <T>(method: "GET" | "POST" | "PATCH" | "PUT", path: string, body?: unknown): Promise<T> => {
    const response = await app.inject({
      method,
      url: `/api/v1${path}`,
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json" },
      ...(body === undefined ? {} : { payload: JSON.stringify(body) }),
    });
    const envelope = response.json<{ code: number; msg: string; data: T }>();
    if (response.statusCode !== 200 || envelope.code !== 0) {
      throw new Error(`${method} ${path} answered ${response.statusCode} ${envelope.msg}`);
    }
    return envelope.data;
  };
}
