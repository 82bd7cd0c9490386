-- Accounts that come in through WeChat have no phone until they bind one.
-- Neither engine relaxes NOT NULL the same way, and SQLite cannot drop a UNIQUE column, so the
-- old column is renamed and kept, holding the account's id (unique, never personal data), and
-- a new nullable phone column takes over with a unique index (NULLs never collide in it).
ALTER TABLE users RENAME COLUMN phone TO retired_phone;
ALTER TABLE users ADD COLUMN phone TEXT;
UPDATE users SET phone = retired_phone;
UPDATE users SET retired_phone = id;
CREATE UNIQUE INDEX users_phone ON users (phone);

-- One row per WeChat account known to the service; provider is "development" for the local
-- authorisation page, "wechat" for the real one.
CREATE TABLE wechat_identities (
  provider TEXT NOT NULL,
  open_id TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES users (id),
  created_at BIGINT NOT NULL,
  PRIMARY KEY (provider, open_id)
);
CREATE INDEX wechat_identities_user ON wechat_identities (user_id);

-- A QR login in progress. The state is the caller's secret for polling, so only its hash is kept.
-- status: pending, approved (user_id set, no token handed out yet), refused, consumed.
CREATE TABLE wechat_login_sessions (
  state_hash TEXT PRIMARY KEY,
  status TEXT NOT NULL,
  user_id TEXT REFERENCES users (id),
  is_new_user INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX wechat_login_sessions_expiry ON wechat_login_sessions (expires_at);
