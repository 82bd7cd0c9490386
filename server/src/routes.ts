import type { FastifyInstance } from "fastify";
import { registerAccountRoutes } from "./accounts/routes.js";
import type { AppContext } from "./context.js";
import { registerGroupRoutes } from "./groups/routes.js";
import { registerHealthRoute } from "./health.js";
import { registerMemoRoutes } from "./memos/routes.js";
import { registerNotificationRoutes } from "./notifications/routes.js";
import { registerSettingsRoutes } from "./settings/routes.js";
import { registerTelemetryRoutes } from "./telemetry/routes.js";
import { registerCompletionRoutes } from "./todos/completion-routes.js";
import { registerTodoListRoutes } from "./todos/list-routes.js";
import { registerMoveRoute } from "./todos/move-route.js";
import { registerOccurrenceRoutes } from "./todos/occurrence-routes.js";
import { registerParticipantRoutes } from "./todos/participant-routes.js";
import { registerTodoRoutes } from "./todos/routes.js";
import { registerSubtaskRoutes } from "./todos/subtask-routes.js";

export function registerRoutes(api: FastifyInstance, ctx: AppContext): void {
  registerHealthRoute(api, ctx);
  registerAccountRoutes(api, ctx);
  registerSettingsRoutes(api, ctx);
  registerTodoListRoutes(api, ctx);
  registerTodoRoutes(api, ctx);
  registerCompletionRoutes(api, ctx);
  registerMoveRoute(api, ctx);
  registerSubtaskRoutes(api, ctx);
  registerParticipantRoutes(api, ctx);
  registerOccurrenceRoutes(api, ctx);
  registerGroupRoutes(api, ctx);
  registerNotificationRoutes(api, ctx);
  registerMemoRoutes(api, ctx);
  registerTelemetryRoutes(api, ctx);
}
