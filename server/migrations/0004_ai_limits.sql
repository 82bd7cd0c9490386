-- Assistant limits that must hold across service processes sharing one database.
-- A running chat completion holds one of the user's numbered slots; the primary key makes taking
-- a slot atomic, and a slot whose holder died is taken over once it expires.
CREATE TABLE ai_call_slots (
  user_id TEXT NOT NULL REFERENCES users (id),
  slot INTEGER NOT NULL,
  lease TEXT NOT NULL,
  started_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL,
  PRIMARY KEY (user_id, slot)
);

-- Calls started and tokens used per user and calendar day (UTC+8, "YYYY-MM-DD").
CREATE TABLE ai_usage_days (
  user_id TEXT NOT NULL REFERENCES users (id),
  day TEXT NOT NULL,
  calls BIGINT NOT NULL,
  tokens BIGINT NOT NULL,
  PRIMARY KEY (user_id, day)
);
