import type { FastifyInstance } from "fastify";
import type { AppContext } from "../context.js";
import type { RouteConfig } from "../http/auth.js";
import { ServiceError } from "../http/envelope.js";
import { escapeHtml, sendAuthPage, sendResultPage } from "./auth-page.js";
import type { WechatLogins } from "./login-sessions.js";
import { DEV_AUTHORIZE_PATH } from "./provider.js";

const open: RouteConfig = { access: "open" };
const stateParams = { type: "object", properties: { state: { type: "string", maxLength: 128 } } } as const;
export const DEFAULT_DEV_OPEN_ID = "dev-wechat-user";
const OPEN_ID_MAX_LENGTH = 64;

/** Why a login can no longer be decided, in the words the authorisation page shows. */
function refusalTexts(error: ServiceError): [string, string] {
  if (error.detail === "expired") return ["二维码已过期", "请回到 Quorvel 重新获取二维码"];
  if (error.detail === "already decided") return ["该二维码已使用", "请回到 Quorvel 查看登录结果"];
  return ["二维码无效", "请回到 Quorvel 重新发起微信登录"];
}

/**
 * Development only: the page the QR frame shows instead of WeChat's. A person (or a test) picks
 * a development WeChat account and approves or refuses; the decision is a POST back here.
 */
export function registerDevAuthorizeRoutes(api: FastifyInstance, ctx: AppContext, logins: WechatLogins): void {
  const origins = ctx.config.corsOrigins;
  void api.register(async (page) => {
    page.addContentTypeParser("application/x-www-form-urlencoded", { parseAs: "string" }, (_request, body, done) => {
      done(null, Object.fromEntries(new URLSearchParams(String(body))));
    });

    page.get<{ Params: { state: string } }>(
      `${DEV_AUTHORIZE_PATH}/:state`,
      { config: open, schema: { params: stateParams } },
      async (request, reply) => {
        try {
          await logins.pending(request.params.state);
        } catch (error) {
          if (!(error instanceof ServiceError)) throw error;
          const [heading, text] = refusalTexts(error);
          return sendResultPage(reply, error.status, heading, text, origins);
        }
        const form = `<h1>微信授权（开发环境）</h1>
<p>本地模拟，不连接微信</p>
<form method="post">
<label>开发用微信账号<input name="open_id" value="${escapeHtml(DEFAULT_DEV_OPEN_ID)}" maxlength="${OPEN_ID_MAX_LENGTH}" required></label>
<div class="actions"><button class="approve" name="decision" value="approve">同意</button><button class="refuse" name="decision" value="refuse" formnovalidate>拒绝</button></div>
</form>`;
        return sendAuthPage(reply, 200, "微信授权（开发环境）", form, origins);
      },
    );

    page.post<{ Params: { state: string }; Body: { decision?: unknown; open_id?: unknown } }>(
      `${DEV_AUTHORIZE_PATH}/:state`,
      { config: open, schema: { params: stateParams } },
      async (request, reply) => {
        const body = request.body ?? {};
        const openId = typeof body.open_id === "string" ? body.open_id.trim() : "";
        if (body.decision === "approve" && (openId.length === 0 || openId.length > OPEN_ID_MAX_LENGTH)) {
          return sendResultPage(reply, 400, "授权失败", "请填写开发用微信账号", origins);
        }
        if (body.decision !== "approve" && body.decision !== "refuse") {
          return sendResultPage(reply, 400, "授权失败", "请选择同意或拒绝", origins);
        }
        try {
          await logins.decide(
            request.params.state,
            body.decision === "approve" ? { approve: { provider: "development", openId } } : { refuse: true },
          );
        } catch (error) {
          if (!(error instanceof ServiceError)) throw error;
          const [heading, text] = refusalTexts(error);
          return sendResultPage(reply, error.status, heading, text, origins);
        }
        return body.decision === "approve"
          ? sendResultPage(reply, 200, "已同意授权", "请回到 Quorvel 继续", origins)
          : sendResultPage(reply, 200, "已拒绝授权", "本次微信登录已取消", origins);
      },
    );
  });
}
