// Linking a WeChat identity to a signed-in account, for QR sign-in later. The session belongs to
// the account that opened it; its state is the secret the QR page carries, kept only as a hash.
// status: pending, linking (an answer is being recorded), success, failed (error_code says why).
import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import { ServiceError, conflict } from "../http/envelope.js";
import type { WechatIdentity } from "../wechat/identities.js";
import { hashSecret, randomToken } from "./secrets.js";
import { accountDb, type WechatBindingSessionRow } from "./tables.js";

export const BINDING_SESSION_LIFETIME_SECONDS = 300;

export const bindingSessionInvalid = (detail?: string) => new ServiceError(404, "WECHAT_BINDING_SESSION_INVALID", detail);

/** Approve with the identity the person chose, or refuse with the code the poll reports. */
export type BindingDecision = { approve: WechatIdentity } | { refuse: string };

export type BindingPoll =
  | { status: "pending" | "expired" | "success" }
  | { status: "failed"; error_code: string; error_msg: string };

const FAILURE_TEXTS: Record<string, string> = {
  WECHAT_BOUND_TO_ANOTHER_USER: "该微信已绑定其他账号",
  WECHAT_ALREADY_BOUND: "当前账号已经绑定了其他微信",
  WECHAT_OAUTH_INVALID: "微信授权已取消",
  INACTIVE_USER: "账号已被禁用",
};

/** What the authorisation page says about a recorded outcome. */
export function bindingOutcomeText(outcome: string): string {
  return outcome === "success" ? "微信已完成绑定" : (FAILURE_TEXTS[outcome] ?? "微信绑定失败，请重试");
}

export class WechatBindings {
  constructor(
    private readonly db: Database,
    private readonly clock: Clock,
  ) {}

  async create(userId: string): Promise<{ state: string; expires_at: number }> {
    const state = randomToken();
    const now = this.clock();
    const expiresAt = now + BINDING_SESSION_LIFETIME_SECONDS;
    await accountDb(this.db)
      .insertInto("wechat_binding_sessions")
      .values({ state_hash: hashSecret(state), user_id: userId, status: "pending", error_code: null, created_at: now, expires_at: expiresAt })
      .execute();
    return { state, expires_at: expiresAt };
  }

  /** Only the account that opened the session may see it; to anyone else it does not exist. */
  async poll(userId: string, state: string): Promise<BindingPoll> {
    const row = await this.find(state);
    if (!row || row.user_id !== userId) throw bindingSessionInvalid();
    if (row.status === "success") return { status: "success" };
    if (row.status === "failed") {
      const code = row.error_code ?? "WECHAT_BINDING_SESSION_INVALID";
      return { status: "failed", error_code: code, error_msg: FAILURE_TEXTS[code] ?? "" };
    }
    return { status: this.clock() >= row.expires_at ? "expired" : "pending" };
  }

  /** A session still waiting for the person's answer on the authorisation page. */
  async pending(state: string): Promise<WechatBindingSessionRow> {
    const row = await this.find(state);
    if (!row) throw bindingSessionInvalid();
    if (row.status !== "pending") throw conflict("WECHAT_BINDING_SESSION_INVALID", "already decided");
    if (this.clock() >= row.expires_at) throw new ServiceError(410, "WECHAT_BINDING_SESSION_INVALID", "expired");
    return row;
  }

  /** Whether a state names a binding session (so an OAuth callback carrying it is a binding, not a login). */
  async exists(state: string): Promise<boolean> {
    return (await this.find(state)) !== undefined;
  }

  /**
   * Takes a waiting session for one answer: of two callbacks with the same state only the first
   * gets it, and an expired one is refused. Its outcome is recorded later with `settle`.
   */
  async claim(state: string): Promise<WechatBindingSessionRow> {
    const row = await this.pending(state);
    const taken = await accountDb(this.db)
      .updateTable("wechat_binding_sessions")
      .set({ status: "linking" })
      .where("state_hash", "=", row.state_hash)
      .where("status", "=", "pending")
      .where("expires_at", ">", this.clock())
      .executeTakeFirst();
    if (Number(taken.numUpdatedRows) !== 1) throw conflict("WECHAT_BINDING_SESSION_INVALID", "already decided");
    return row;
  }

  /**
   * The person's answer for a claimed session: approving links the identity to the session's
   * creator unless it belongs to another account or the creator already has another WeChat.
   * The outcome is recorded for the poll; it is not an error.
   */
  async settle(row: WechatBindingSessionRow, decision: BindingDecision): Promise<"success" | string> {
    const outcome = "approve" in decision ? await this.link(row.user_id, decision.approve) : decision.refuse;
    await accountDb(this.db)
      .updateTable("wechat_binding_sessions")
      .set(outcome === "success" ? { status: "success" } : { status: "failed", error_code: outcome })
      .where("state_hash", "=", row.state_hash)
      .where("status", "=", "linking")
      .execute();
    return outcome;
  }

  /** Claims and settles at once, for an answer that needs no exchange (the development page). */
  async decide(state: string, decision: BindingDecision): Promise<"success" | string> {
    return this.settle(await this.claim(state), decision);
  }

  async isBound(userId: string): Promise<boolean> {
    const row = await this.db.selectFrom("wechat_identities").select("open_id").where("user_id", "=", userId).executeTakeFirst();
    return row !== undefined;
  }

  async unbind(userId: string): Promise<void> {
    await this.db.deleteFrom("wechat_identities").where("user_id", "=", userId).execute();
  }

  private async link(userId: string, identity: WechatIdentity): Promise<"success" | string> {
    const creator = await this.db.selectFrom("users").select("status").where("id", "=", userId).executeTakeFirst();
    if (creator?.status !== "active") return "INACTIVE_USER";
    const owner = await this.ownerOf(identity);
    if (owner) return owner === userId ? "success" : "WECHAT_BOUND_TO_ANOTHER_USER";
    if (await this.isBound(userId)) return "WECHAT_ALREADY_BOUND";
    try {
      await this.db
        .insertInto("wechat_identities")
        .values({ provider: identity.provider, open_id: identity.openId, user_id: userId, created_at: this.clock() })
        .execute();
    } catch {
      // Another account linked the same identity at the same moment.
      return (await this.ownerOf(identity)) === userId ? "success" : "WECHAT_BOUND_TO_ANOTHER_USER";
    }
    // Two sessions of one account may have linked two identities at the same moment: each that
    // sees another steps back, so at most one stays.
    const linked = await this.db.selectFrom("wechat_identities").select("open_id").where("user_id", "=", userId).execute();
    if (linked.length > 1) {
      await this.db
        .deleteFrom("wechat_identities")
        .where("provider", "=", identity.provider)
        .where("open_id", "=", identity.openId)
        .execute();
      return "WECHAT_ALREADY_BOUND";
    }
    return "success";
  }

  private async ownerOf(identity: WechatIdentity): Promise<string | undefined> {
    const row = await this.db
      .selectFrom("wechat_identities")
      .select("user_id")
      .where("provider", "=", identity.provider)
      .where("open_id", "=", identity.openId)
      .executeTakeFirst();
    return row?.user_id;
  }

  private async find(state: string): Promise<WechatBindingSessionRow | undefined> {
    if (state.length === 0 || state.length > 128) return undefined;
    return accountDb(this.db).selectFrom("wechat_binding_sessions").selectAll().where("state_hash", "=", hashSecret(state)).executeTakeFirst();
  }
}
