import type { FastifyInstance } from "fastify";
import { registerAccountRoutes } from "./accounts/routes.js";
import type { AppContext } from "./context.js";
import { registerSettingsRoutes } from "./settings/routes.js";

export function registerRoutes(api: FastifyInstance, ctx: AppContext): void {
  registerAccountRoutes(api, ctx);
  registerSettingsRoutes(api, ctx);
}
