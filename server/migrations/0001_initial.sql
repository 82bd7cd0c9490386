-- Portable SQL: runs unchanged on SQLite and PostgreSQL.
-- Times are Unix seconds (BIGINT); flags are INTEGER 0/1; JSON documents are TEXT.

CREATE TABLE users (
  id TEXT PRIMARY KEY,
  phone TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL DEFAULT '',
  avatar TEXT NOT NULL DEFAULT '',
  timezone TEXT NOT NULL DEFAULT 'Asia/Shanghai',
  status TEXT NOT NULL DEFAULT 'active',
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);

CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  token_hash TEXT NOT NULL UNIQUE,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  revoked_at BIGINT
);
CREATE INDEX sessions_user ON sessions (user_id);

CREATE TABLE verification_codes (
  id TEXT PRIMARY KEY,
  phone TEXT NOT NULL,
  scene TEXT NOT NULL,
  device_id TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  failed_attempts INTEGER NOT NULL DEFAULT 0,
  consumed_at BIGINT
);
CREATE INDEX verification_codes_phone ON verification_codes (phone, scene, created_at);
CREATE INDEX verification_codes_device ON verification_codes (device_id, created_at);

CREATE TABLE user_settings (
  user_id TEXT PRIMARY KEY REFERENCES users (id),
  settings TEXT,
  task_board_settings TEXT,
  updated_at BIGINT NOT NULL
);

CREATE TABLE todo_groups (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  name TEXT NOT NULL,
  is_default INTEGER NOT NULL DEFAULT 0,
  sort_order DOUBLE PRECISION NOT NULL,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  deleted_at BIGINT
);
CREATE INDEX todo_groups_user ON todo_groups (user_id, sort_order);

CREATE TABLE todos (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  name TEXT NOT NULL,
  description TEXT,
  raw_input TEXT,
  source TEXT NOT NULL DEFAULT 'manual',
  priority TEXT NOT NULL DEFAULT 'medium',
  start_at BIGINT,
  due_at BIGINT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  deleted_at BIGINT,
  completed INTEGER NOT NULL DEFAULT 0,
  completed_at BIGINT,
  manual_status TEXT NOT NULL DEFAULT 'none',
  collapsed INTEGER NOT NULL DEFAULT 0,
  group_id TEXT,
  reminder_method TEXT,
  reminder_at BIGINT,
  repeat_type TEXT,
  repeat_rule TEXT,
  repeat_rule_id TEXT,
  sort_order DOUBLE PRECISION NOT NULL
);
CREATE INDEX todos_user_order ON todos (user_id, sort_order);
CREATE INDEX todos_user_created ON todos (user_id, created_at);

CREATE TABLE todo_participants (
  todo_id TEXT NOT NULL REFERENCES todos (id),
  user_id TEXT NOT NULL REFERENCES users (id),
  completed INTEGER NOT NULL DEFAULT 0,
  completed_at BIGINT,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (todo_id, user_id)
);
CREATE INDEX todo_participants_user ON todo_participants (user_id);

CREATE TABLE todo_occurrences (
  todo_id TEXT NOT NULL REFERENCES todos (id),
  occurrence_at BIGINT NOT NULL,
  completed_at BIGINT,
  manual_status TEXT,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (todo_id, occurrence_at)
);

CREATE TABLE todo_subtasks (
  id TEXT PRIMARY KEY,
  todo_id TEXT NOT NULL REFERENCES todos (id),
  name TEXT NOT NULL,
  completed INTEGER NOT NULL DEFAULT 0,
  completed_at BIGINT,
  sort_order DOUBLE PRECISION NOT NULL,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  deleted_at BIGINT
);
CREATE INDEX todo_subtasks_todo ON todo_subtasks (todo_id, sort_order);

CREATE TABLE memos (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  source TEXT NOT NULL,
  source_key TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  deleted_at BIGINT
);
CREATE INDEX memos_user_created ON memos (user_id, created_at);

CREATE TABLE notifications (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  kind TEXT NOT NULL,
  title TEXT NOT NULL,
  content TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  read_at BIGINT
);
CREATE INDEX notifications_user_created ON notifications (user_id, created_at);

CREATE TABLE analytics_events (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL,
  user_id TEXT,
  event_name TEXT NOT NULL,
  payload TEXT NOT NULL,
  received_at BIGINT NOT NULL
);

CREATE TABLE intent_attempts (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES users (id),
  payload TEXT NOT NULL,
  received_at BIGINT NOT NULL
);
