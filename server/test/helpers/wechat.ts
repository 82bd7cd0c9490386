import { expectOk, type TestServer } from "./server.js";

export interface PageAnswer {
  status: number;
  html: string;
  headers: Headers;
}

/** Loads the development authorisation page the way the sign-in dialog's frame does. */
export async function openAuthPage(authUrl: string): Promise<PageAnswer> {
  const response = await fetch(authUrl);
  return { status: response.status, html: await response.text(), headers: response.headers };
}

/** Submits the page's form, as a person pressing 同意 or 拒绝 would. */
export async function decideOnAuthPage(authUrl: string, decision: "approve" | "refuse", openId = "dev-wechat-user"): Promise<PageAnswer> {
  const response = await fetch(authUrl, {
    method: "POST",
    headers: { "Content-Type": "application/x-www-form-urlencoded" },
    body: new URLSearchParams({ decision, open_id: openId }).toString(),
  });
  return { status: response.status, html: await response.text(), headers: response.headers };
}

export async function createLogin(server: TestServer): Promise<{ auth_url: string; state: string; expires_at: number }> {
  return expectOk(server, "POST", "/wechat/login-sessions");
}

export const pollPath = (state: string) => `/wechat/login-sessions/${encodeURIComponent(state)}`;

/** A WeChat login approved for the development identity, collected: answers the auth part. */
export async function wechatSignIn(server: TestServer, openId: string) {
  const login = await createLogin(server);
  const decided = await decideOnAuthPage(login.auth_url, "approve", openId);
  if (decided.status !== 200) throw new Error(`approval answered ${decided.status}`);
  const answer = await expectOk(server, "GET", pollPath(login.state));
  if (answer.status !== "success") throw new Error(`poll answered ${JSON.stringify(answer)}`);
  return answer.auth as { token: string; user: { id: string; phone: string | null; phone_bound: boolean }; is_new_user: boolean };
}
