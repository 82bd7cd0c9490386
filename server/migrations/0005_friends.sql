-- Friends, their groups, friend requests, invitation links and the per-user search log.

-- Each account's friend groups; exactly one is its default ("我的好友"), which cannot be deleted.
CREATE TABLE friend_groups (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  name TEXT NOT NULL,
  is_default INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE UNIQUE INDEX friend_groups_user_name ON friend_groups (user_id, name);
CREATE UNIQUE INDEX friend_groups_user_default ON friend_groups (user_id) WHERE is_default = 1;

-- A friendship is two rows, one per side, each with that side's group and remark.
CREATE TABLE friendships (
  user_id TEXT NOT NULL REFERENCES users (id),
  friend_user_id TEXT NOT NULL REFERENCES users (id),
  group_id TEXT NOT NULL REFERENCES friend_groups (id),
  remark TEXT,
  created_at BIGINT NOT NULL,
  PRIMARY KEY (user_id, friend_user_id)
);
CREATE INDEX friendships_group ON friendships (group_id);

-- remark and group_id are the requester's choices for the recipient, applied when it is accepted.
CREATE TABLE friend_requests (
  id TEXT PRIMARY KEY,
  requester_id TEXT NOT NULL REFERENCES users (id),
  recipient_id TEXT NOT NULL REFERENCES users (id),
  status TEXT NOT NULL,
  message TEXT NOT NULL,
  remark TEXT,
  group_id TEXT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
-- At most one pending request between the same two people in the same direction.
CREATE UNIQUE INDEX friend_requests_pending ON friend_requests (requester_id, recipient_id) WHERE status = 'pending';
CREATE INDEX friend_requests_recipient ON friend_requests (recipient_id, created_at);
CREATE INDEX friend_requests_requester ON friend_requests (requester_id, created_at);

-- Invitation links: only the hash of a token is kept; a link is confirmed at most once.
CREATE TABLE action_links (
  id TEXT PRIMARY KEY,
  token_hash TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL,
  creator_id TEXT NOT NULL REFERENCES users (id),
  todo_id TEXT REFERENCES todos (id),
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  confirmed_at BIGINT,
  confirmed_by TEXT REFERENCES users (id)
);

-- Searches by phone number, counted per user and hour.
CREATE TABLE user_searches (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id),
  created_at BIGINT NOT NULL
);
CREATE INDEX user_searches_user ON user_searches (user_id, created_at);
