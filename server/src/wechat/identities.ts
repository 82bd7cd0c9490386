import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import type { UserRow } from "../db/schema.js";
import { insertUser, newUser } from "../accounts/users.js";

export interface WechatIdentity {
  /** "development" for the service's own authorisation page, "wechat" for the real one. */
  provider: string;
  openId: string;
}

async function userOfIdentity(db: Database, identity: WechatIdentity): Promise<UserRow | undefined> {
  return db
    .selectFrom("wechat_identities")
    .innerJoin("users", "users.id", "wechat_identities.user_id")
    .selectAll("users")
    .where("wechat_identities.provider", "=", identity.provider)
    .where("wechat_identities.open_id", "=", identity.openId)
    .executeTakeFirst();
}

/** Finds the account of a WeChat identity, or opens one without a phone for it. */
export async function findOrCreateWechatUser(
  db: Database,
  clock: Clock,
  identity: WechatIdentity,
): Promise<{ user: UserRow; isNew: boolean }> {
  const existing = await userOfIdentity(db, identity);
  if (existing) return { user: existing, isNew: false };
  const user = newUser(null, clock());
  try {
    await insertUser(db, user, async (trx) => {
      await trx
        .insertInto("wechat_identities")
        .values({ provider: identity.provider, open_id: identity.openId, user_id: user.id, created_at: user.created_at })
        .execute();
    });
  } catch (error) {
    // Two approvals of the same identity raced; the other one opened the account.
    const raced = await userOfIdentity(db, identity);
    if (raced) return { user: raced, isNew: false };
    throw error;
  }
  return { user, isNew: true };
}
