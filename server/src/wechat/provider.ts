import { ServiceError } from "../http/envelope.js";
import type { WechatIdentity } from "./identities.js";

/** Where a login's QR frame points. */
interface WechatProviderBase {
  /** `serviceOrigin` is the origin the caller reached this service at. */
  authUrl(state: string, serviceOrigin: string): string;
}

/** The service's own authorisation page decides; nothing is exchanged. */
export interface DevelopmentWechatProvider extends WechatProviderBase {
  readonly kind: "development";
}

/** A real OAuth provider: it sends the browser to the callback with a code, exchanged here for the person's identity. */
export interface OAuthWechatProvider extends WechatProviderBase {
  readonly kind: "wechat";
  identityOf(code: string): Promise<WechatIdentity>;
}

export type WechatProvider = DevelopmentWechatProvider | OAuthWechatProvider;

export const DEV_AUTHORIZE_PATH = "/wechat/dev-authorize";
export const OAUTH_CALLBACK_PATH = "/wechat/oauth-callback";

/** Development only: the service's own authorisation page stands in for WeChat. */
export class DevelopmentWechat implements DevelopmentWechatProvider {
  readonly kind = "development";

  authUrl(state: string, serviceOrigin: string): string {
    return `${serviceOrigin}/api/v1${DEV_AUTHORIZE_PATH}/${encodeURIComponent(state)}`;
  }
}

export interface WechatAppConfig {
  appId: string;
  appSecret: string;
  /** The public address of this service's OAuth callback, registered with WeChat. */
  redirectUrl: string;
}

const QR_CONNECT_URL = "https://open.weixin.qq.com/connect/qrconnect";
const WECHAT_API = "https://api.weixin.qq.com";

/** WeChat Open Platform website login: QR page on open.weixin.qq.com, code exchanged for the user's ids. */
export class WechatOpenPlatform implements OAuthWechatProvider {
  readonly kind = "wechat";

  constructor(
    private readonly app: WechatAppConfig,
    private readonly apiBase = WECHAT_API,
  ) {}

  authUrl(state: string): string {
    const url = new URL(QR_CONNECT_URL);
    url.searchParams.set("appid", this.app.appId);
    url.searchParams.set("redirect_uri", this.app.redirectUrl);
    url.searchParams.set("response_type", "code");
    url.searchParams.set("scope", "snsapi_login");
    url.searchParams.set("state", state);
    url.hash = "wechat_redirect";
    return url.toString();
  }

  /** Exchanges the callback's code; the union id (same across the vendor's apps) wins over the open id. */
  async identityOf(code: string): Promise<WechatIdentity> {
    const url = new URL("/sns/oauth2/access_token", this.apiBase);
    url.searchParams.set("appid", this.app.appId);
    url.searchParams.set("secret", this.app.appSecret);
    url.searchParams.set("code", code);
    url.searchParams.set("grant_type", "authorization_code");
    let answer: { openid?: unknown; unionid?: unknown; errcode?: unknown };
    try {
      const response = await fetch(url, { signal: AbortSignal.timeout(10_000) });
      answer = (await response.json()) as typeof answer;
    } catch (error) {
      throw new ServiceError(502, "WECHAT_OAUTH_INVALID", "WeChat did not answer", { cause: error });
    }
    const id = typeof answer.unionid === "string" && answer.unionid ? answer.unionid : answer.openid;
    if (typeof id !== "string" || id.length === 0 || id.length > 128) {
      throw new ServiceError(502, "WECHAT_OAUTH_INVALID", `WeChat refused the code (${String(answer.errcode ?? "no id")})`);
    }
    return { provider: "wechat", openId: id };
  }
}
