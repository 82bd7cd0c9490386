import crypto from "node:crypto";
import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import { lockNames } from "../db/locks.js";
import type { Executor } from "../db/database.js";
import { badRequest, ServiceError, tooManyRequests } from "../http/envelope.js";
import { hashSecret, randomSixDigits, sameHash } from "./secrets.js";
import type { CodeSender } from "./sender.js";

export const CODE_RULES = {
  cooldownSeconds: 60,
  lifetimeSeconds: 300,
  dailyLimitPerPhone: 10,
  dailyLimitPerDevice: 30,
  maxWrongAttempts: 5,
} as const;

export const CODE_SCENES = ["login_register", "change_phone", "change_phone_verify_old", "change_phone_bind_new"] as const;
export type CodeScene = (typeof CODE_SCENES)[number];

const PHONE_PATTERN = /^1[3-9]\d{9}$/;
const DAY = 86_400;

export function checkPhone(phone: unknown): string {
  if (typeof phone !== "string" || !PHONE_PATTERN.test(phone)) throw badRequest("INVALID_PHONE");
  return phone;
}

export interface SendRequest {
  phone: unknown;
  agreedTerms: unknown;
  scene: CodeScene;
  deviceId: string;
  /** The caller's network address: the daily bound a client cannot choose, unlike its device id. */
  address: string;
}

export interface CodeLimits {
  perAddressDaily: number;
  /** Which engine holds the codes: PostgreSQL needs locks to keep the limits across processes. */
  dialect: "postgres" | "sqlite";
}

export class VerificationCodes {
  constructor(
    private readonly db: Database,
    private readonly sender: CodeSender,
    private readonly clock: Clock,
    /** When set every issued code is this value; only ever configured outside production. */
    private readonly fixedCode: string | null,
    private readonly limits: CodeLimits,
  ) {}

  async send(request: SendRequest): Promise<{ cooldown_seconds: number }> {
    const phone = checkPhone(request.phone);
    if (request.agreedTerms !== true) throw badRequest("TERMS_NOT_ACCEPTED");
    const now = this.clock();
    const code = this.fixedCode ?? randomSixDigits();
    const id = crypto.randomUUID();
    // The checks and the new code's row are one step under locks of the phone, the device and the
    // address, so requests spread over several service processes cannot each take the last code.
    await this.db.transaction().execute(async (trx) => {
      await lockNames(trx, [`code:phone:${phone}`, `code:device:${request.deviceId}`, `code:address:${request.address}`], this.limits.dialect);
      await this.checkLimits(trx, phone, request, now);
      await trx
        .insertInto("verification_codes")
        .values({
          id,
          phone,
          scene: request.scene,
          device_id: request.deviceId,
          client_address: request.address,
          code_hash: hashSecret(code, id),
          created_at: now,
          expires_at: now + CODE_RULES.lifetimeSeconds,
          failed_attempts: 0,
          consumed_at: null,
        })
        .execute();
    });
    try {
      await this.sender.send({ phone, code, scene: request.scene });
    } catch (error) {
      // An undelivered code must not hold the cool-down or count against the limit.
      await this.db.deleteFrom("verification_codes").where("id", "=", id).execute();
      throw new ServiceError(502, "INTERNAL", "verification code could not be delivered", { cause: error });
    }
    return { cooldown_seconds: CODE_RULES.cooldownSeconds };
  }

  private async checkLimits(db: Executor, phone: string, request: SendRequest, now: number): Promise<void> {
    const latest = await db
      .selectFrom("verification_codes")
      .select("created_at")
      .where("phone", "=", phone)
      .where("scene", "=", request.scene)
      .orderBy("created_at", "desc")
      .limit(1)
      .executeTakeFirst();
    if (latest && now - latest.created_at < CODE_RULES.cooldownSeconds) {
      throw tooManyRequests("VERIFICATION_CODE_SEND_COOLDOWN");
    }
    if ((await this.countSince(db, "phone", phone, now - DAY)) >= CODE_RULES.dailyLimitPerPhone) {
      throw tooManyRequests("VERIFICATION_CODE_SEND_LIMIT_EXCEEDED");
    }
    if ((await this.countSince(db, "device_id", request.deviceId, now - DAY)) >= CODE_RULES.dailyLimitPerDevice) {
      throw tooManyRequests("RISK_LIMITED");
    }
    if ((await this.countSince(db, "client_address", request.address, now - DAY)) >= this.limits.perAddressDaily) {
      throw tooManyRequests("RISK_LIMITED");
    }
  }

  /** Checks the code of the phone's newest request in the scene and uses it up. */
  async consume(phoneInput: unknown, codeInput: unknown, scene: CodeScene): Promise<string> {
    const phone = checkPhone(phoneInput);
    const now = this.clock();
    const row = await this.db
      .selectFrom("verification_codes")
      .selectAll()
      .where("phone", "=", phone)
      .where("scene", "=", scene)
      .orderBy("created_at", "desc")
      .limit(1)
      .executeTakeFirst();
    if (!row || row.consumed_at !== null) throw badRequest("VERIFICATION_CODE_INVALID");
    if (row.failed_attempts >= CODE_RULES.maxWrongAttempts) throw tooManyRequests("VERIFICATION_CODE_LOCKED");
    if (now >= row.expires_at) throw badRequest("VERIFICATION_CODE_EXPIRED");

    const code = typeof codeInput === "string" ? codeInput : "";
    if (!/^\d{6}$/.test(code) || !sameHash(hashSecret(code, row.id), row.code_hash)) {
      const counted = await this.db
        .updateTable("verification_codes")
        .set((eb) => ({ failed_attempts: eb("failed_attempts", "+", 1) }))
        .where("id", "=", row.id)
        .where("failed_attempts", "<", CODE_RULES.maxWrongAttempts)
        .executeTakeFirst();
      const lockedNow = Number(counted.numUpdatedRows) === 0 || row.failed_attempts + 1 >= CODE_RULES.maxWrongAttempts;
      if (lockedNow) throw tooManyRequests("VERIFICATION_CODE_LOCKED");
      throw badRequest("VERIFICATION_CODE_INVALID");
    }
    // Only one request may use a code, even when two arrive together.
    const used = await this.db
      .updateTable("verification_codes")
      .set({ consumed_at: now })
      .where("id", "=", row.id)
      .where("consumed_at", "is", null)
      .executeTakeFirst();
    if (Number(used.numUpdatedRows) !== 1) throw badRequest("VERIFICATION_CODE_INVALID");
    return phone;
  }

  private async countSince(db: Executor, column: "phone" | "device_id" | "client_address", value: string, since: number): Promise<number> {
    const row = await db
      .selectFrom("verification_codes")
      .select((eb) => eb.fn.countAll<number>().as("count"))
      .where(column, "=", value)
      .where("created_at", ">", since)
      .executeTakeFirstOrThrow();
    return Number(row.count);
  }
}
