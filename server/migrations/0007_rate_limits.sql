-- Counters for limits that must hold across service processes: one row per limited thing
-- (a route and an address or user), counting the calls of its current fixed window.
CREATE TABLE rate_counters (
  bucket TEXT PRIMARY KEY,
  window_start BIGINT NOT NULL,
  count INTEGER NOT NULL
);
CREATE INDEX rate_counters_window ON rate_counters (window_start);

-- The address a verification code was asked from, the daily bound a client cannot choose.
ALTER TABLE verification_codes ADD COLUMN client_address TEXT;
CREATE INDEX verification_codes_address ON verification_codes (client_address, created_at);

-- Analytics rows are pruned by age and by a total cap, oldest first.
CREATE INDEX analytics_events_received ON analytics_events (received_at);
