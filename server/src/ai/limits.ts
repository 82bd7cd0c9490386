import crypto from "node:crypto";
import type { Kysely } from "kysely";
import type { Clock } from "../clock.js";
import type { AiLimitsConfig } from "../config.js";
import type { Database } from "../db/database.js";
import { ServiceError } from "../http/envelope.js";

type AiCallSlotRow = {
  user_id: string;
  slot: number;
  lease: string;
  started_at: number;
  expires_at: number;
};

type AiUsageDayRow = {
  user_id: string;
  day: string;
  calls: number;
  tokens: number;
};

type AiTables = {
  ai_call_slots: AiCallSlotRow;
  ai_usage_days: AiUsageDayRow;
};

/** A slot outlives its call only when the process holding it died; then it is taken over. */
const SLOT_LEASE_SECONDS = 10 * 60;
const CHINA_OFFSET_SECONDS = 8 * 3600;

/** The calendar day ("YYYY-MM-DD") in UTC+8, the zone the product counts days in. */
export function usageDay(now: number): string {
  return new Date((now + CHINA_OFFSET_SECONDS) * 1000).toISOString().slice(0, 10);
}

export const riskLimited = () => new ServiceError(429, "RISK_LIMITED", "同时进行的 AI 请求过多，请稍后再试");
export const quotaExceeded = (what: "calls" | "tokens") =>
  new ServiceError(429, "AI_QUOTA_EXCEEDED", what === "calls" ? "今日 AI 调用次数已用完" : "今日 AI 用量已用完");

export interface CallPermit {
  /** Gives the slot back; adds the tokens the call used to the day's count. Safe to call once only. */
  finish(tokens: number): Promise<void>;
}

/**
 * Per-user limits kept in the database, so they hold when several service processes share it:
 * concurrent calls by numbered slots (a primary key conflict decides who gets one), daily calls
 * and tokens by a conditional update of the day's row.
 */
export class AiLimits {
  private readonly db: Kysely<AiTables>;

  constructor(
    db: Database,
    private readonly clock: Clock,
    private readonly limits: AiLimitsConfig,
  ) {
    this.db = db.withTables<AiTables>() as unknown as Kysely<AiTables>;
  }

  /** Takes a concurrency slot and counts the call, or throws RISK_LIMITED / AI_QUOTA_EXCEEDED. */
  async admit(userId: string): Promise<CallPermit> {
    const slot = await this.takeSlot(userId);
    let day: string;
    try {
      day = await this.countCall(userId);
    } catch (error) {
      await this.releaseSlot(userId, slot);
      throw error;
    }
    let finished = false;
    return {
      finish: async (tokens) => {
        if (finished) return;
        finished = true;
        await this.releaseSlot(userId, slot);
        await this.addTokens(userId, day, tokens);
      },
    };
  }

  private async takeSlot(userId: string): Promise<{ slot: number; lease: string }> {
    const now = this.clock();
    await this.db.deleteFrom("ai_call_slots").where("user_id", "=", userId).where("expires_at", "<=", now).execute();
    const lease = crypto.randomUUID();
    for (let slot = 0; slot < this.limits.maxConcurrentCalls; slot++) {
      const result = await this.db
        .insertInto("ai_call_slots")
        .values({ user_id: userId, slot, lease, started_at: now, expires_at: now + SLOT_LEASE_SECONDS })
        .onConflict((conflict) => conflict.columns(["user_id", "slot"]).doNothing())
        .executeTakeFirst();
      if (Number(result.numInsertedOrUpdatedRows ?? 0n) === 1) return { slot, lease };
    }
    throw riskLimited();
  }

  private async releaseSlot(userId: string, held: { slot: number; lease: string }): Promise<void> {
    await this.db
      .deleteFrom("ai_call_slots")
      .where("user_id", "=", userId)
      .where("slot", "=", held.slot)
      .where("lease", "=", held.lease)
      .execute();
  }

  /** Counts the call on today's row and answers that day, which also receives the call's tokens. */
  private async countCall(userId: string): Promise<string> {
    const day = usageDay(this.clock());
    const opened = await this.db
      .insertInto("ai_usage_days")
      .values({ user_id: userId, day, calls: 0, tokens: 0 })
      .onConflict((conflict) => conflict.columns(["user_id", "day"]).doNothing())
      .executeTakeFirst();
    // The user's first call of a day clears the days before; only today's row is ever read.
    if (Number(opened.numInsertedOrUpdatedRows ?? 0n) === 1) {
      await this.db.deleteFrom("ai_usage_days").where("user_id", "=", userId).where("day", "<", day).execute();
    }
    const counted = await this.db
      .updateTable("ai_usage_days")
      .set((eb) => ({ calls: eb("calls", "+", 1) }))
      .where("user_id", "=", userId)
      .where("day", "=", day)
      .where("calls", "<", this.limits.dailyCalls)
      .where("tokens", "<", this.limits.dailyTokens)
      .executeTakeFirst();
    if (Number(counted.numUpdatedRows) === 1) return day;
    const row = await this.db
      .selectFrom("ai_usage_days")
      .select(["calls", "tokens"])
      .where("user_id", "=", userId)
      .where("day", "=", day)
      .executeTakeFirst();
    throw quotaExceeded(row && Number(row.tokens) >= this.limits.dailyTokens ? "tokens" : "calls");
  }

  private async addTokens(userId: string, day: string, tokens: number): Promise<void> {
    if (!(tokens > 0)) return;
    await this.db
      .updateTable("ai_usage_days")
      .set((eb) => ({ tokens: eb("tokens", "+", Math.round(tokens)) }))
      .where("user_id", "=", userId)
      .where("day", "=", day)
      .execute();
  }
}
