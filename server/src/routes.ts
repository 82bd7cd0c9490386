import type { FastifyInstance } from "fastify";
import { registerAccountRoutes } from "./accounts/routes.js";
import { registerAccountSettingsRoutes } from "./settings/account-settings-routes.js";
import { registerAiRoutes } from "./ai/routes.js";
import type { AppContext } from "./context.js";
import { registerFriendRoutes } from "./friends/routes.js";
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
import { registerOauthCallbackRoute } from "./wechat/callback-route.js";
import { registerDevAuthorizeRoutes } from "./wechat/dev-authorize-routes.js";
import { registerWechatRoutes } from "./wechat/routes.js";

export function registerRoutes(api: FastifyInstance, ctx: AppContext): void {
  registerHealthRoute(api, ctx);
  registerAccountRoutes(api, ctx);
  registerWechat(api, ctx);
  registerSettingsRoutes(api, ctx);
  registerAccountSettingsRoutes(api, ctx);
  registerTodoListRoutes(api, ctx);
  registerTodoRoutes(api, ctx);
  registerCompletionRoutes(api, ctx);
  registerMoveRoute(api, ctx);
  registerSubtaskRoutes(api, ctx);
  registerParticipantRoutes(api, ctx);
  registerOccurrenceRoutes(api, ctx);
  registerGroupRoutes(api, ctx);
  registerFriendRoutes(api, ctx);
  registerNotificationRoutes(api, ctx);
  registerMemoRoutes(api, ctx);
  registerTelemetryRoutes(api, ctx);
  registerAiRoutes(api, ctx);
}

function registerWechat(api: FastifyInstance, ctx: AppContext): void {
  const { logins, provider } = ctx.wechat;
  registerWechatRoutes(api, ctx, logins, provider);
  if (provider.kind === "wechat") registerOauthCallbackRoute(api, ctx, logins, provider);
  // The stand-in authorisation page exists only in development; production refuses to start without WeChat.
  else if (ctx.config.mode === "development") registerDevAuthorizeRoutes(api, ctx, logins);
}
