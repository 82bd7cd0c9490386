-- Profile pictures, kept in the database so every process of the service serves them. The content
-- is base64 text, which both engines store the same way; the name is random and not guessable.
CREATE TABLE avatars (
  name TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  content_type TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX avatars_user ON avatars (user_id);

-- Proof that the account's current phone was verified, handed to the caller once and kept only
-- as a hash; it changes the phone once, for the same account, before it expires.
CREATE TABLE phone_change_keys (
  key_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  consumed_at BIGINT
);
CREATE INDEX phone_change_keys_user ON phone_change_keys (user_id);

-- A signed-in user's request to link a WeChat identity for QR sign-in. status: pending, success,
-- failed (error_code says why); only the state's hash is kept.
CREATE TABLE wechat_binding_sessions (
  state_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  status TEXT NOT NULL,
  error_code TEXT,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX wechat_binding_sessions_expiry ON wechat_binding_sessions (expires_at);

-- Short-lived keys a user sends to a sync channel (WeChat service account, Feishu bot) to link
-- that channel's account. One live key per user and channel; a key is used once.
CREATE TABLE integration_binding_codes (
  binding_key TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  provider TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  consumed_at BIGINT
);
CREATE INDEX integration_binding_codes_user ON integration_binding_codes (user_id, provider);

CREATE TABLE integration_bindings (
  user_id TEXT NOT NULL REFERENCES users (id),
  provider TEXT NOT NULL,
  external_user_id TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (user_id, provider)
);
CREATE UNIQUE INDEX integration_bindings_external ON integration_bindings (provider, external_user_id);

-- What the assistant remembers of a user's habits.
CREATE TABLE memories (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  kind TEXT NOT NULL,
  content TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX memories_user ON memories (user_id, created_at);

-- Feedback sent from the settings view; the page's own id makes a resend after a lost answer harmless.
CREATE TABLE feedback (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  client_id TEXT NOT NULL,
  kind TEXT NOT NULL,
  content TEXT NOT NULL,
  contact TEXT NOT NULL,
  image_count INTEGER NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX feedback_client ON feedback (user_id, client_id);
