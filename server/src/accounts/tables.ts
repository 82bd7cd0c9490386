// Row shapes of the account and settings tables (migration 0006), and the database typed with them.
import type { Database } from "../db/database.js";

export interface AvatarRow {
  name: string;
  user_id: string;
  content_type: string;
  /** Base64 of the image bytes. */
  content: string;
  created_at: number;
}

export interface PhoneChangeKeyRow {
  key_hash: string;
  user_id: string;
  created_at: number;
  expires_at: number;
  consumed_at: number | null;
}

export interface WechatBindingSessionRow {
  state_hash: string;
  user_id: string;
  /** "linking" while an answer from the authorisation page is being recorded. */
  status: "pending" | "linking" | "success" | "failed";
  error_code: string | null;
  created_at: number;
  expires_at: number;
}

export interface IntegrationBindingCodeRow {
  binding_key: string;
  user_id: string;
  provider: string;
  created_at: number;
  expires_at: number;
  consumed_at: number | null;
}

export interface IntegrationBindingRow {
  user_id: string;
  provider: string;
  external_user_id: string;
  created_at: number;
}

export interface MemoryRow {
  id: string;
  user_id: string;
  kind: string;
  content: string;
  created_at: number;
}

export interface FeedbackRow {
  id: string;
  user_id: string;
  client_id: string;
  kind: string;
  content: string;
  contact: string;
  image_count: number;
  created_at: number;
}

export type AccountTables = {
  avatars: AvatarRow;
  phone_change_keys: PhoneChangeKeyRow;
  wechat_binding_sessions: WechatBindingSessionRow;
  integration_binding_codes: IntegrationBindingCodeRow;
  integration_bindings: IntegrationBindingRow;
  memories: MemoryRow;
  feedback: FeedbackRow;
};

export function accountDb(db: Database) {
  return db.withTables<AccountTables>();
}
export type AccountDatabase = ReturnType<typeof accountDb>;
