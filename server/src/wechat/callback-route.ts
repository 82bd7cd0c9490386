import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { RouteConfig } from "../http/auth.js";
import { ServiceError } from "../http/envelope.js";
import { sendResultPage } from "./auth-page.js";
import type { WechatLogins } from "./login-sessions.js";
import { answerBindingCallback } from "../accounts/wechat-binding-callback.js";
import { WechatBindings } from "../accounts/wechat-binding.js";
import { OAUTH_CALLBACK_PATH, type OAuthWechatProvider } from "./provider.js";

const open: RouteConfig = { access: "open" };

/**
 * WeChat sends the browser here (inside the QR frame) after the user answered on the phone:
 * with a code when approved, without one when refused. The result page is the frame's second load.
 * WeChat knows one callback address, so the state tells a signed-in account's binding from a login.
 */
export function registerOauthCallbackRoute(api: FastifyInstance, ctx: AppContext, logins: WechatLogins, wechat: OAuthWechatProvider): void {
  const origins = ctx.config.corsOrigins;
  const bindings = new WechatBindings(ctx.db, ctx.clock);
  api.get<{ Querystring: { code?: string; state?: string } }>(
    OAUTH_CALLBACK_PATH,
    {
      config: open,
      schema: {
        querystring: {
          type: "object",
          properties: { code: { type: "string", maxLength: 512 }, state: { type: "string", maxLength: 128 } },
        },
      },
    },
    async (request, reply) => {
      const { code, state } = request.query;
      if (!state) return sendResultPage(reply, 400, "授权失败", "请回到 Quorvel 重新发起微信登录", origins);
      if (await bindings.exists(state)) return answerBindingCallback(reply, request.log, bindings, wechat, { state, code }, origins);
      try {
        await logins.pending(state);
        if (!code) {
          await logins.decide(state, { refuse: true });
          return sendResultPage(reply, 200, "已取消授权", "请回到 Quorvel 重新发起微信登录", origins);
        }
        const identity = await wechat.identityOf(code).catch(async (error: unknown) => {
          // A code WeChat will not exchange ends this login; the poll then answers "failed".
          await logins.decide(state, { refuse: true });
          throw error;
        });
        await logins.decide(state, { approve: identity });
      } catch (error) {
        if (!(error instanceof ServiceError)) throw error;
        request.log.warn(`[wechat] login not completed: ${error.message}`);
        return sendResultPage(reply, error.status, "授权失败", "请回到 Quorvel 重新发起微信登录", origins);
      }
      return sendResultPage(reply, 200, "授权成功", "请回到 Quorvel 继续", origins);
    },
  );
}
