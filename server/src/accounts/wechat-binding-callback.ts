// The OAuth callback's answer for a binding session: the state names the session and so the
// account it binds to; the code, exchanged with WeChat, names the WeChat identity.
import type { FastifyBaseLogger, FastifyReply } from "fastify";
import { ServiceError } from "../http/envelope.js";
import { sendResultPage } from "../wechat/auth-page.js";
import type { OAuthWechatProvider } from "../wechat/provider.js";
import { bindingOutcomeText, type WechatBindings } from "./wechat-binding.js";

export async function answerBindingCallback(
  reply: FastifyReply,
  log: FastifyBaseLogger,
  bindings: WechatBindings,
  wechat: OAuthWechatProvider,
  query: { state: string; code?: string },
  origins: string[],
) {
  let session;
  try {
    // The state is taken before the code is exchanged, so a replayed callback finds it used.
    session = await bindings.claim(query.state);
  } catch (error) {
    if (!(error instanceof ServiceError)) throw error;
    const expired = error.detail === "expired";
    return sendResultPage(reply, error.status, expired ? "二维码已过期" : "二维码无效", "请回到 Quorvel 重新获取二维码", origins);
  }
  if (!query.code) {
    await bindings.settle(session, { refuse: "WECHAT_OAUTH_INVALID" });
    return sendResultPage(reply, 200, "已取消授权", "请回到 Quorvel 重新发起绑定", origins);
  }
  let identity;
  try {
    identity = await wechat.identityOf(query.code);
  } catch (error) {
    // A code WeChat will not exchange ends this binding; the poll then answers "failed".
    await bindings.settle(session, { refuse: "WECHAT_OAUTH_INVALID" });
    if (!(error instanceof ServiceError)) throw error;
    log.warn(`[wechat] binding not completed: ${error.message}`);
    return sendResultPage(reply, error.status, "绑定失败", "请回到 Quorvel 重新发起绑定", origins);
  }
  const outcome = await bindings.settle(session, { approve: identity });
  if (outcome === "success") log.info(`[wechat] WeChat bound to account ${session.user_id}`);
  return sendResultPage(reply, 200, outcome === "success" ? "绑定成功" : "绑定失败", bindingOutcomeText(outcome), origins);
}
