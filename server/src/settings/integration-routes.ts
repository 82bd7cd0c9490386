import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import { signedIn, type RouteConfig } from "../http/auth.js";
import { ServiceError, ok } from "../http/envelope.js";
import { escapeHtml, sendAuthPage, sendResultPage } from "../wechat/auth-page.js";
import { INTEGRATION_PROVIDERS, Integrations, checkProvider } from "./integrations.js";

const kindParams = { type: "object", properties: { kind: { type: "string", maxLength: 32 } } } as const;
export const DEV_CHANNEL_PATH = "/integrations/dev-channel";
const CHANNEL_NAMES: Record<string, string> = { wechat_sync: "微信服务号", feishu: "飞书机器人" };

export function registerIntegrationRoutes(api: FastifyInstance, ctx: AppContext): void {
  const integrations = new Integrations(ctx.db, ctx.clock);

  api.get("/me/integration-bindings", async (request) => ok({ items: await integrations.list(signedIn(request).user.id) }));

  api.post<{ Params: { kind: string } }>("/me/integration-binding-codes/:kind", { schema: { params: kindParams } }, async (request) =>
    ok(await integrations.createKey(signedIn(request).user.id, checkProvider(request.params.kind))),
  );

  api.delete<{ Params: { kind: string } }>("/me/integration-bindings/:kind", { schema: { params: kindParams } }, async (request) => {
    await integrations.unbind(signedIn(request).user.id, checkProvider(request.params.kind));
    return ok(null);
  });

  if (ctx.config.mode === "development") registerDevChannelPage(api, ctx, integrations);
}

/**
 * Development only: stands in for the channel's chat. A person (or a test) types the channel
 * account and the message it sends; a message holding a live key links that account.
 */
function registerDevChannelPage(api: FastifyInstance, ctx: AppContext, integrations: Integrations): void {
  const origins = ctx.config.corsOrigins;
  const open: RouteConfig = { access: "open" };
  void api.register(async (page) => {
    page.addContentTypeParser("application/x-www-form-urlencoded", { parseAs: "string", bodyLimit: 4096 }, (_request, body, done) => {
      done(null, Object.fromEntries(new URLSearchParams(String(body))));
    });

    page.get<{ Params: { kind: string } }>(`${DEV_CHANNEL_PATH}/:kind`, { config: open, schema: { params: kindParams } }, async (request, reply) => {
      if (!(INTEGRATION_PROVIDERS as readonly string[]).includes(request.params.kind)) {
        return sendResultPage(reply, 404, "渠道不存在", "仅支持 wechat_sync 与 feishu", origins);
      }
      const name = CHANNEL_NAMES[request.params.kind];
      const form = `<h1>${escapeHtml(name)}（开发环境）</h1>
<p>模拟渠道账号在对话中发送绑定 Key</p>
<form method="post">
<label>渠道账号<input name="external_user_id" maxlength="64" required></label>
<label>消息<input name="message" maxlength="64" required></label>
<div class="actions"><button class="approve">发送</button></div>
</form>`;
      return sendAuthPage(reply, 200, `${name}（开发环境）`, form, origins);
    });

    page.post<{ Params: { kind: string }; Body: { external_user_id?: unknown; message?: unknown } }>(
      `${DEV_CHANNEL_PATH}/:kind`,
      { config: open, schema: { params: kindParams } },
      async (request, reply) => {
        const body = request.body ?? {};
        const external = typeof body.external_user_id === "string" ? body.external_user_id.trim() : "";
        const message = typeof body.message === "string" ? body.message.trim() : "";
        if (external.length === 0 || external.length > 64 || message.length === 0) {
          return sendResultPage(reply, 400, "发送失败", "请填写渠道账号和消息", origins);
        }
        try {
          await integrations.redeem(checkProvider(request.params.kind), external, message);
        } catch (error) {
          if (!(error instanceof ServiceError)) throw error;
          return sendResultPage(reply, error.status, "绑定失败", error.code, origins);
        }
        return sendResultPage(reply, 200, "绑定成功", "请回到 Quorvel 刷新绑定状态", origins);
      },
    );
  });
}
