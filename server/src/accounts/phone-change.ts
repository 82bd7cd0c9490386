// Changing an account's phone: the current number's code earns a single-use key bound to the
// account; the key and a code sent to the new number then move the account to it.
import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import type { UserRow } from "../db/schema.js";
import { badRequest, conflict, forbidden, unauthorized } from "../http/envelope.js";
import { hashSecret, randomToken } from "./secrets.js";
import { accountDb } from "./tables.js";
import type { VerificationCodes } from "./verification.js";

export const CHANGE_PHONE_KEY_LIFETIME_SECONDS = 600;

export class PhoneChanges {
  constructor(
    private readonly db: Database,
    private readonly clock: Clock,
    private readonly codes: VerificationCodes,
  ) {}

  /** Checks the code sent to the account's own number and hands out the change key once. */
  async verifyOld(user: UserRow, code: unknown): Promise<{ change_phone_key: string; expires_at: number }> {
    if (user.phone === null) throw conflict("PHONE_NOT_BOUND");
    await this.codes.consume(user.phone, code, "change_phone_verify_old");
    const key = randomToken();
    const now = this.clock();
    const expiresAt = now + CHANGE_PHONE_KEY_LIFETIME_SECONDS;
    const db = accountDb(this.db);
    // A new key replaces any earlier one of the account.
    await db.deleteFrom("phone_change_keys").where("user_id", "=", user.id).execute();
    await db.insertInto("phone_change_keys").values({ key_hash: hashSecret(key), user_id: user.id, created_at: now, expires_at: expiresAt, consumed_at: null }).execute();
    return { change_phone_key: key, expires_at: expiresAt };
  }

  /** Moves the account to `phone`; the key must be the account's, unused and unexpired. */
  async change(user: UserRow, request: { phone: unknown; code: unknown; changePhoneKey: unknown }): Promise<string> {
    const db = accountDb(this.db);
    const keyText = typeof request.changePhoneKey === "string" ? request.changePhoneKey : "";
    const keyHash = hashSecret(keyText);
    const key = keyText === "" ? undefined : await db.selectFrom("phone_change_keys").selectAll().where("key_hash", "=", keyHash).executeTakeFirst();
    // Another account's key is as unknown here as a made-up one.
    if (!key || key.user_id !== user.id || key.consumed_at !== null) throw badRequest("CHANGE_PHONE_KEY_INVALID");
    if (this.clock() >= key.expires_at) throw badRequest("CHANGE_PHONE_KEY_EXPIRED");
    if (typeof request.phone === "string" && request.phone === user.phone) throw badRequest("PHONE_UNCHANGED");

    const phone = await this.codes.consume(request.phone, request.code, "change_phone_bind_new");
    const owner = await this.db.selectFrom("users").select("id").where("phone", "=", phone).executeTakeFirst();
    if (owner) throw conflict("PHONE_ALREADY_EXISTS");
    const now = this.clock();
    try {
      await db.transaction().execute(async (trx) => {
        const used = await trx
          .updateTable("phone_change_keys")
          .set({ consumed_at: now })
          .where("key_hash", "=", keyHash)
          .where("consumed_at", "is", null)
          .executeTakeFirst();
        if (Number(used.numUpdatedRows) !== 1) throw badRequest("CHANGE_PHONE_KEY_INVALID");
        await trx.updateTable("users").set({ phone, updated_at: now }).where("id", "=", user.id).execute();
      });
    } catch (error) {
      // Another account took the number between the check and the update.
      const taken = await this.db.selectFrom("users").select("id").where("phone", "=", phone).where("id", "!=", user.id).executeTakeFirst();
      if (taken) throw conflict("PHONE_ALREADY_EXISTS");
      throw error;
    }
    return phone;
  }
}

/**
 * Codes of a phone change go only to a signed-in caller, and the one proving the current number
 * only to the account's own number: nobody can make the service text a stranger that way.
 */
export function checkPhoneChangeRecipient(scene: string, caller: UserRow | null, phone: unknown): void {
  if (scene !== "change_phone_verify_old" && scene !== "change_phone_bind_new") return;
  if (!caller) throw unauthorized("UNAUTHORIZED");
  if (scene === "change_phone_verify_old" && (caller.phone === null || phone !== caller.phone)) {
    throw forbidden("codes of this scene go only to the account's own phone");
  }
}
