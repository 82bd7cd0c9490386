// Sync channels (a WeChat service account, a Feishu bot) linked to an account through a short key
// the user sends to the channel. A key is 8 characters without look-alikes, one live key per user
// and channel, used once, valid for 300 seconds; only its hash is stored.
import crypto from "node:crypto";
import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import { hashSecret } from "../accounts/secrets.js";
import { accountDb } from "../accounts/tables.js";
import { ServiceError, badRequest, conflict } from "../http/envelope.js";

export const INTEGRATION_PROVIDERS = ["wechat_sync", "feishu"] as const;
export type IntegrationProvider = (typeof INTEGRATION_PROVIDERS)[number];
export const BINDING_KEY_TTL_SECONDS = 300;
export const BINDING_KEY_LENGTH = 8;
/** No 0/O, 1/I/L: a key is read off one screen and typed into another. */
const KEY_ALPHABET = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";

export function checkProvider(kind: string): IntegrationProvider {
  if (!(INTEGRATION_PROVIDERS as readonly string[]).includes(kind)) throw badRequest("INVALID_PROVIDER");
  return kind as IntegrationProvider;
}

export function newBindingKey(): string {
  let key = "";
  for (let index = 0; index < BINDING_KEY_LENGTH; index += 1) key += KEY_ALPHABET[crypto.randomInt(KEY_ALPHABET.length)];
  return key;
}

const keyHash = (key: string, provider: string) => hashSecret(key.trim().toUpperCase(), provider);

export class Integrations {
  constructor(
    private readonly db: Database,
    private readonly clock: Clock,
  ) {}

  async list(userId: string) {
    const rows = await accountDb(this.db).selectFrom("integration_bindings").selectAll().where("user_id", "=", userId).execute();
    return INTEGRATION_PROVIDERS.map((provider) => {
      const row = rows.find((candidate) => candidate.provider === provider);
      return { provider, bound: row !== undefined, external_user_id: row?.external_user_id ?? "" };
    });
  }

  /** A fresh key for the channel; the user's earlier key for it stops working. */
  async createKey(userId: string, provider: IntegrationProvider) {
    const db = accountDb(this.db);
    const now = this.clock();
    const key = newBindingKey();
    await db.transaction().execute(async (trx) => {
      await trx.deleteFrom("integration_binding_codes").where("user_id", "=", userId).where("provider", "=", provider).execute();
      await trx
        .insertInto("integration_binding_codes")
        .values({ binding_key: keyHash(key, provider), user_id: userId, provider, created_at: now, expires_at: now + BINDING_KEY_TTL_SECONDS, consumed_at: null })
        .execute();
    });
    return { binding_key: key, expires_at: now + BINDING_KEY_TTL_SECONDS, ttl_seconds: BINDING_KEY_TTL_SECONDS };
  }

  async unbind(userId: string, provider: IntegrationProvider): Promise<void> {
    const removed = await accountDb(this.db)
      .deleteFrom("integration_bindings")
      .where("user_id", "=", userId)
      .where("provider", "=", provider)
      .executeTakeFirst();
    if (Number(removed.numDeletedRows) === 0) throw new ServiceError(404, "INTEGRATION_BINDING_NOT_FOUND");
  }

  /** What the channel does when its account sends a key: links that account to the key's user. */
  async redeem(provider: IntegrationProvider, externalUserId: string, key: string): Promise<string> {
    const db = accountDb(this.db);
    const now = this.clock();
    const hash = keyHash(key, provider);
    const row = await db.selectFrom("integration_binding_codes").selectAll().where("binding_key", "=", hash).where("provider", "=", provider).executeTakeFirst();
    if (!row || row.consumed_at !== null || now >= row.expires_at) throw badRequest("INTEGRATION_BINDING_KEY_INVALID");
    const other = await db
      .selectFrom("integration_bindings")
      .select("user_id")
      .where("provider", "=", provider)
      .where("external_user_id", "=", externalUserId)
      .executeTakeFirst();
    if (other && other.user_id !== row.user_id) throw conflict("INTEGRATION_ACCOUNT_BOUND_TO_ANOTHER_USER");
    await db.transaction().execute(async (trx) => {
      const used = await trx
        .updateTable("integration_binding_codes")
        .set({ consumed_at: now })
        .where("binding_key", "=", hash)
        .where("consumed_at", "is", null)
        .executeTakeFirst();
      if (Number(used.numUpdatedRows) !== 1) throw badRequest("INTEGRATION_BINDING_KEY_INVALID");
      await trx.deleteFrom("integration_bindings").where("user_id", "=", row.user_id).where("provider", "=", provider).execute();
      await trx.insertInto("integration_bindings").values({ user_id: row.user_id, provider, external_user_id: externalUserId, created_at: now }).execute();
    });
    return row.user_id;
  }
}
