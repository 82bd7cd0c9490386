// Row shapes of the tables created by the migrations. Flags are stored as 0/1 so the
// same SQL runs on SQLite and PostgreSQL.

export interface UserRow {
  id: string;
  /** Null for an account that came in through WeChat and has not bound a phone yet. */
  phone: string | null;
  nickname: string;
  avatar: string;
  timezone: string;
  status: string;
  created_at: number;
  updated_at: number;
}

/**
 * The stored row: retired_phone is the column phone had before accounts could lack one; it now
 * holds the account's id and nothing reads it (see migration 0003).
 */
export interface UsersTable extends UserRow {
  retired_phone: string;
}

export interface SessionRow {
  id: string;
  user_id: string;
  token_hash: string;
  created_at: number;
  expires_at: number;
  revoked_at: number | null;
}

export interface VerificationCodeRow {
  id: string;
  phone: string;
  scene: string;
  device_id: string;
  /** Null for codes asked before addresses were recorded. */
  client_address: string | null;
  code_hash: string;
  created_at: number;
  expires_at: number;
  failed_attempts: number;
  consumed_at: number | null;
}

export interface UserSettingsRow {
  user_id: string;
  settings: string | null;
  task_board_settings: string | null;
  updated_at: number;
}

export interface TodoGroupRow {
  id: string;
  user_id: string;
  name: string;
  is_default: number;
  sort_order: number;
  created_at: number;
  updated_at: number;
  deleted_at: number | null;
}

export interface TodoRow {
  id: string;
  user_id: string;
  name: string;
  description: string | null;
  raw_input: string | null;
  source: string;
  priority: string;
  start_at: number | null;
  due_at: number | null;
  created_at: number;
  updated_at: number;
  deleted_at: number | null;
  completed: number;
  completed_at: number | null;
  manual_status: string;
  collapsed: number;
  group_id: string | null;
  reminder_method: string | null;
  reminder_at: number | null;
  repeat_type: string | null;
  repeat_rule: string | null;
  repeat_rule_id: string | null;
  sort_order: number;
}

export interface TodoParticipantRow {
  todo_id: string;
  user_id: string;
  completed: number;
  completed_at: number | null;
  created_at: number;
}

export interface TodoOccurrenceRow {
  todo_id: string;
  occurrence_at: number;
  completed_at: number | null;
  manual_status: string | null;
  updated_at: number;
}

export interface TodoNudgeRow {
  todo_id: string;
  from_user_id: string;
  to_user_id: string;
  created_at: number;
}

export interface TodoSubtaskRow {
  id: string;
  todo_id: string;
  name: string;
  completed: number;
  completed_at: number | null;
  sort_order: number;
  created_at: number;
  updated_at: number;
  deleted_at: number | null;
}

export interface MemoRow {
  id: string;
  user_id: string;
  title: string;
  content: string;
  source: string;
  source_key: string;
  created_at: number;
  updated_at: number;
  deleted_at: number | null;
}

export interface NotificationRow {
  id: string;
  user_id: string;
  kind: string;
  title: string;
  content: string;
  payload: string;
  created_at: number;
  read_at: number | null;
}

export interface AnalyticsEventRow {
  id: string;
  session_id: string;
  user_id: string | null;
  event_name: string;
  payload: string;
  received_at: number;
}

export interface IntentAttemptRow {
  id: string;
  session_id: string;
  user_id: string;
  payload: string;
  received_at: number;
}

export interface SchemaMigrationRow {
  version: string;
  applied_at: number;
}

export interface WechatIdentityRow {
  provider: string;
  open_id: string;
  user_id: string;
  created_at: number;
}

export type WechatLoginStatus = "pending" | "approved" | "refused" | "consumed";

export interface WechatLoginSessionRow {
  state_hash: string;
  status: WechatLoginStatus;
  user_id: string | null;
  is_new_user: number;
  created_at: number;
  expires_at: number;
}

export interface Tables {
  users: UsersTable;
  sessions: SessionRow;
  verification_codes: VerificationCodeRow;
  user_settings: UserSettingsRow;
  todo_groups: TodoGroupRow;
  todos: TodoRow;
  todo_participants: TodoParticipantRow;
  todo_occurrences: TodoOccurrenceRow;
  todo_subtasks: TodoSubtaskRow;
  todo_nudges: TodoNudgeRow;
  memos: MemoRow;
  notifications: NotificationRow;
  analytics_events: AnalyticsEventRow;
  intent_attempts: IntentAttemptRow;
  wechat_identities: WechatIdentityRow;
  wechat_login_sessions: WechatLoginSessionRow;
  schema_migrations: SchemaMigrationRow;
}
