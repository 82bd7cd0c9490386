import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { ServiceError, ok } from "../http/envelope.js";
import { sendAuthPage, sendResultPage } from "../wechat/auth-page.js";
import { serviceOrigin } from "../wechat/routes.js";
import { WechatBindings, bindingOutcomeText } from "./wechat-binding.js";

export const DEV_BINDING_PATH = "/wechat/dev-bind";
const stateParams = { type: "object", properties: { state: { type: "string", maxLength: 128 } } } as const;
const OPEN_ID_MAX_LENGTH = 64;

export function registerWechatBindingRoutes(api: FastifyInstance, ctx: AppContext): void {
  const bindings = new WechatBindings(ctx.db, ctx.clock);
  const { provider } = ctx.wechat;
  const development = provider.kind === "development";

  api.post("/me/wechat-binding-sessions", async (request) => {
    const { user } = signedIn(request);
    const { state, expires_at } = await bindings.create(user.id);
    // The real WeChat answers at the service's OAuth callback, which tells a binding by its state.
    const authUrl =
      provider.kind === "wechat"
        ? provider.authUrl(state, serviceOrigin(request))
        : `${serviceOrigin(request)}/api/v1${DEV_BINDING_PATH}/${encodeURIComponent(state)}`;
    return ok({ auth_url: authUrl, state, expires_at });
  });

  api.get<{ Params: { state: string } }>("/me/wechat-binding-sessions/:state", { schema: { params: stateParams } }, async (request) =>
    ok(await bindings.poll(signedIn(request).user.id, request.params.state)),
  );

  api.get("/me/wechat-binding", async (request) => ok({ bound: await bindings.isBound(signedIn(request).user.id) }));

  api.delete("/me/wechat-binding", async (request) => {
    await bindings.unbind(signedIn(request).user.id);
    return ok(null);
  });

  if (development && ctx.config.mode === "development") registerDevBindingPage(api, ctx, bindings);
}

/** Development only: the page the binding QR frame shows, where a development WeChat account approves. */
function registerDevBindingPage(api: FastifyInstance, ctx: AppContext, bindings: WechatBindings): void {
  const origins = ctx.config.corsOrigins;
  const open: RouteConfig = { access: "open" };
  void api.register(async (page) => {
    page.addContentTypeParser("application/x-www-form-urlencoded", { parseAs: "string" }, (_request, body, done) => {
      done(null, Object.fromEntries(new URLSearchParams(String(body))));
    });

    page.get<{ Params: { state: string } }>(`${DEV_BINDING_PATH}/:state`, { config: open, schema: { params: stateParams } }, async (request, reply) => {
      try {
        await bindings.pending(request.params.state);
      } catch (error) {
        if (!(error instanceof ServiceError)) throw error;
        return sendResultPage(reply, error.status, "二维码无效", "请回到 Quorvel 重新获取二维码", origins);
      }
      const form = `<h1>微信绑定（开发环境）</h1>
<p>本地模拟，不连接微信</p>
<form method="post">
<label>开发用微信账号<input name="open_id" value="" maxlength="${OPEN_ID_MAX_LENGTH}" required></label>
<div class="actions"><button class="approve" name="decision" value="approve">同意</button><button class="refuse" name="decision" value="refuse" formnovalidate>拒绝</button></div>
</form>`;
      return sendAuthPage(reply, 200, "微信绑定（开发环境）", form, origins);
    });

    page.post<{ Params: { state: string }; Body: { decision?: unknown; open_id?: unknown } }>(
      `${DEV_BINDING_PATH}/:state`,
      { config: open, schema: { params: stateParams } },
      async (request, reply) => {
        const body = request.body ?? {};
        const openId = typeof body.open_id === "string" ? body.open_id.trim() : "";
        if (body.decision !== "approve" && body.decision !== "refuse") return sendResultPage(reply, 400, "授权失败", "请选择同意或拒绝", origins);
        if (body.decision === "approve" && (openId.length === 0 || openId.length > OPEN_ID_MAX_LENGTH)) {
          return sendResultPage(reply, 400, "授权失败", "请填写开发用微信账号", origins);
        }
        try {
          const outcome = await bindings.decide(
            request.params.state,
            body.decision === "approve" ? { approve: { provider: "development", openId } } : { refuse: "WECHAT_OAUTH_INVALID" },
          );
          return outcome === "success"
            ? sendResultPage(reply, 200, "已同意授权", "请回到 Quorvel 继续", origins)
            : sendResultPage(reply, 200, "授权已返回", bindingOutcomeText(outcome), origins);
        } catch (error) {
          if (!(error instanceof ServiceError)) throw error;
          return sendResultPage(reply, error.status, "二维码无效", "请回到 Quorvel 重新获取二维码", origins);
        }
      },
    );
  });
}
