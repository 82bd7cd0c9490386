import type { FastifyInstance } from "fastify";
import { registerAvatarRoutes } from "../accounts/avatar-routes.js";
import { registerPhoneChangeRoutes } from "../accounts/phone-routes.js";
import { registerWechatBindingRoutes } from "../accounts/wechat-binding-routes.js";
import type { AppContext } from "../context.js";
import { registerFeedbackRoutes } from "./feedback-routes.js";
import { registerIntegrationRoutes } from "./integration-routes.js";
import { registerMemoryRoutes } from "./memory-routes.js";

/** What the settings view needs beyond "/me" and "/me/settings": profile picture, phone, bindings, memories, feedback. */
export function registerAccountSettingsRoutes(api: FastifyInstance, ctx: AppContext): void {
  registerAvatarRoutes(api, ctx);
  registerPhoneChangeRoutes(api, ctx);
  registerWechatBindingRoutes(api, ctx);
  registerIntegrationRoutes(api, ctx);
  registerMemoryRoutes(api, ctx);
  registerFeedbackRoutes(api, ctx);
}
