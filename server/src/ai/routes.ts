import type { FastifyInstance } from "fastify";
import { DEFAULT_AI_LIMITS } from "../config.js";
import type { AppContext } from "../context.js";
import { registerChatCompletionRoute } from "./chat-route.js";
import { AiLimits } from "./limits.js";
import { OfflineResponder } from "./offline/responder.js";
import type { CompletionSource } from "./source.js";
import { UpstreamModel } from "./upstream.js";

/** The assistant's chat completions: the configured model, or the offline responder without one. */
export function registerAiRoutes(api: FastifyInstance, ctx: AppContext): void {
  const limitsConfig = ctx.config.ai?.limits ?? DEFAULT_AI_LIMITS;
  const upstream = ctx.config.ai?.upstream ?? null;
  const source: CompletionSource = upstream ? new UpstreamModel(upstream, limitsConfig) : new OfflineResponder(ctx.clock);
  registerChatCompletionRoute(api, ctx, source, new AiLimits(ctx.db, ctx.clock, limitsConfig));
}
