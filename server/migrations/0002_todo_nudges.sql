-- When a member last reminded a participant of a to-do, so reminders can be spaced out.
CREATE TABLE todo_nudges (
  todo_id TEXT NOT NULL REFERENCES todos (id),
  from_user_id TEXT NOT NULL REFERENCES users (id),
  to_user_id TEXT NOT NULL REFERENCES users (id),
  created_at BIGINT NOT NULL,
  PRIMARY KEY (todo_id, from_user_id, to_user_id)
);
