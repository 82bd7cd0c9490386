import type { FastifyInstance } from "fastify";
import { registerAccountRoutes } from "./accounts/routes.js";
import type { AppContext } from "./context.js";
import { registerGroupRoutes } from "./groups/routes.js";
import { registerSettingsRoutes } from "./settings/routes.js";
import { registerTodoListRoutes } from "./todos/list-routes.js";
import { registerTodoRoutes } from "./todos/routes.js";

export function registerRoutes(api: FastifyInstance, ctx: AppContext): void {
  registerAccountRoutes(api, ctx);
  registerSettingsRoutes(api, ctx);
  registerTodoListRoutes(api, ctx);
  registerTodoRoutes(api, ctx);
  registerGroupRoutes(api, ctx);
}
