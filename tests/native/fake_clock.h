#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "helpers/clock.h"

namespace quorvel::testing {

// A clock the test sets. Waits block until the clock is moved past their deadline or they are
// notified, and every wait is recorded, so a test can see when and for how long a thread sleeps
// without any real waiting.
class FakeClock : public helpers::Clock {
 public:
  explicit FakeClock(int64_t unix_seconds) : m_now(helpers::from_unix_seconds(unix_seconds)) {}

  helpers::TimePoint now() const override;
  void wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                  helpers::TimePoint deadline) override;
  void wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock) override;

  void set(helpers::TimePoint moment);
  void set_seconds(int64_t unix_seconds) { set(helpers::from_unix_seconds(unix_seconds)); }
  void advance(std::chrono::nanoseconds step) { set(now() + step); }

  // Blocks (up to five real seconds) until the wait with this index (0 for the first) has begun, and
  // answers its deadline: nothing for a wait without limit. Fails the test on timeout.
  std::optional<helpers::TimePoint> await_wait(std::size_t index);
  std::size_t wait_count() const;

 private:
  struct Waiter {
    std::condition_variable* condition;
    std::mutex* mutex;
    helpers::TimePoint deadline;
  };
  void begin_wait(std::optional<helpers::TimePoint> deadline);

  mutable std::mutex m_mutex;
  std::condition_variable m_wait_began;
  helpers::TimePoint m_now;
  std::vector<std::optional<helpers::TimePoint>> m_waits;
  std::vector<Waiter> m_timed_waiters;
};

}  // namespace quorvel::testing
