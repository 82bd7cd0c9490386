import crypto from "node:crypto";
import type { Clock } from "../clock.js";
import type { Database } from "../db/database.js";
import type { SessionRow, UserRow } from "../db/schema.js";
import { hashSecret, randomToken } from "./secrets.js";

export const SESSION_LIFETIME_SECONDS = 30 * 86_400;

export interface SignedIn {
  user: UserRow;
  session: SessionRow;
}

export class Sessions {
  constructor(
    private readonly db: Database,
    private readonly clock: Clock,
  ) {}

  /** Returns the bearer token; only its hash is kept. */
  async create(userId: string): Promise<{ token: string; session: SessionRow }> {
    const token = randomToken();
    const now = this.clock();
    const session: SessionRow = {
      id: crypto.randomUUID(),
      user_id: userId,
      token_hash: hashSecret(token),
      created_at: now,
      expires_at: now + SESSION_LIFETIME_SECONDS,
      revoked_at: null,
    };
    await this.db.insertInto("sessions").values(session).execute();
    return { token, session };
  }

  async find(token: string): Promise<SignedIn | null> {
    const row = await this.db
      .selectFrom("sessions")
      .innerJoin("users", "users.id", "sessions.user_id")
      .selectAll("sessions")
      .select([
        "users.phone",
        "users.nickname",
        "users.avatar",
        "users.timezone",
        "users.status",
        "users.created_at as user_created_at",
        "users.updated_at as user_updated_at",
      ])
      .where("sessions.token_hash", "=", hashSecret(token))
      .executeTakeFirst();
    if (!row || row.revoked_at !== null || row.expires_at <= this.clock()) return null;
    const { phone, nickname, avatar, timezone, status, user_created_at, user_updated_at, ...session } = row;
    return {
      session,
      user: {
        id: session.user_id,
        phone,
        nickname,
        avatar,
        timezone,
        status,
        created_at: user_created_at,
        updated_at: user_updated_at,
      },
    };
  }

  async revoke(sessionId: string): Promise<void> {
    await this.db.updateTable("sessions").set({ revoked_at: this.clock() }).where("id", "=", sessionId).execute();
  }
}
