import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import type { WechatLoginSessionRow } from "../db/schema.js";
import type { Sessions } from "../accounts/sessions.js";
import { hashSecret, randomToken } from "../accounts/secrets.js";
import { userRecord } from "../accounts/users.js";
import { ServiceError, conflict } from "../http/envelope.js";
import { findOrCreateWechatUser, type WechatIdentity } from "./identities.js";

export const LOGIN_SESSION_LIFETIME_SECONDS = 300;

export const loginSessionInvalid = () => new ServiceError(404, "WECHAT_LOGIN_SESSION_INVALID");

export type PollAnswer =
  | { status: "pending" | "expired" }
  | { status: "failed"; message: string }
  | { status: "success"; auth: { token: string; user: ReturnType<typeof userRecord>; is_new_user: boolean } };

export type Decision = { approve: WechatIdentity } | { refuse: true };

/**
 * QR logins in progress. The state is the only thing that lets a caller collect the sign-in, so
 * it is kept as a hash; the bearer token is made when the approved login is first polled and
 * handed out that once.
 */
export class WechatLogins {
  constructor(
    private readonly db: Database,
    private readonly clock: Clock,
    private readonly sessions: Sessions,
  ) {}

  async create(): Promise<{ state: string; expires_at: number }> {
    const state = randomToken();
    const now = this.clock();
    const expiresAt = now + LOGIN_SESSION_LIFETIME_SECONDS;
    await this.db
      .insertInto("wechat_login_sessions")
      .values({ state_hash: hashSecret(state), status: "pending", user_id: null, is_new_user: 0, created_at: now, expires_at: expiresAt })
      .execute();
    return { state, expires_at: expiresAt };
  }

  /** The session of a state that is still waiting for a decision; anything else is an error. */
  async pending(state: string): Promise<WechatLoginSessionRow> {
    const row = await this.find(state);
    if (!row) throw loginSessionInvalid();
    if (row.status !== "pending") throw conflict("WECHAT_LOGIN_SESSION_INVALID", "already decided");
    if (this.clock() >= row.expires_at) throw new ServiceError(410, "WECHAT_LOGIN_SESSION_INVALID", "expired");
    return row;
  }

  /** Records the person's answer on the authorisation page; approving opens or finds the account. */
  async decide(state: string, decision: Decision): Promise<void> {
    const row = await this.pending(state);
    let changes: Partial<WechatLoginSessionRow>;
    if ("approve" in decision) {
      const { user, isNew } = await findOrCreateWechatUser(this.db, this.clock, decision.approve);
      changes = { status: "approved", user_id: user.id, is_new_user: isNew ? 1 : 0 };
    } else {
      changes = { status: "refused" };
    }
    const updated = await this.db
      .updateTable("wechat_login_sessions")
      .set(changes)
      .where("state_hash", "=", row.state_hash)
      .where("status", "=", "pending")
      .executeTakeFirst();
    if (Number(updated.numUpdatedRows) !== 1) throw conflict("WECHAT_LOGIN_SESSION_INVALID", "already decided");
  }

  async poll(state: string): Promise<PollAnswer> {
    const row = await this.find(state);
    if (!row) throw loginSessionInvalid();
    const expired = this.clock() >= row.expires_at;
    switch (row.status) {
      case "pending":
        return { status: expired ? "expired" : "pending" };
      case "refused":
        return { status: "failed", message: "WECHAT_OAUTH_INVALID" };
      case "approved":
        return expired ? { status: "expired" } : this.collect(row);
      default:
        return { status: "failed", message: "WECHAT_LOGIN_SESSION_INVALID" };
    }
  }

  /** Hands the sign-in out once, even when two polls arrive together. */
  private async collect(row: WechatLoginSessionRow): Promise<PollAnswer> {
    const taken = await this.db
      .updateTable("wechat_login_sessions")
      .set({ status: "consumed" })
      .where("state_hash", "=", row.state_hash)
      .where("status", "=", "approved")
      .executeTakeFirst();
    if (Number(taken.numUpdatedRows) !== 1 || row.user_id === null) {
      return { status: "failed", message: "WECHAT_LOGIN_SESSION_INVALID" };
    }
    const user = await this.db.selectFrom("users").selectAll().where("id", "=", row.user_id).executeTakeFirstOrThrow();
    if (user.status !== "active") return { status: "failed", message: "INACTIVE_USER" };
    const { token } = await this.sessions.create(user.id);
    return { status: "success", auth: { token, user: userRecord(user), is_new_user: row.is_new_user === 1 } };
  }

  private async find(state: string): Promise<WechatLoginSessionRow | undefined> {
    if (state.length === 0 || state.length > 128) return undefined;
    return this.db.selectFrom("wechat_login_sessions").selectAll().where("state_hash", "=", hashSecret(state)).executeTakeFirst();
  }
}
