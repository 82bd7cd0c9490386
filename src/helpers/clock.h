#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace quorvel::helpers {

using TimePoint = std::chrono::system_clock::time_point;

// The wall clock, behind an interface so that tests can set it and see every wait. Timed work asks
// it for the time and waits through it.
class Clock {
 public:
  virtual ~Clock() = default;

  virtual TimePoint now() const = 0;

  // Waits on `condition`, whose mutex `lock` holds (released while waiting), until it is notified
  // or the clock reaches `deadline`. Like any condition wait it may return early; callers look
  // again at what they wait for.
  virtual void wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock,
                          TimePoint deadline) = 0;
  // The same without a time limit.
  virtual void wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock) = 0;
};

// The system's wall clock. Deadlines are wall-clock instants rather than durations, so time the
// computer spends asleep counts towards them.
std::shared_ptr<Clock> system_clock();

// Sleeps until `clock` has moved `duration` past now. Sleeping through the clock lets tests run
// timed work on a fake clock without real waiting.
void sleep_for(Clock& clock, std::chrono::nanoseconds duration);

// Whole seconds since the Unix epoch, rounded down; 0 when the moment lies before the epoch.
int64_t unix_seconds(TimePoint moment);

// The moment `seconds` after the Unix epoch, clamped to what a TimePoint can hold.
TimePoint from_unix_seconds(int64_t seconds);

}  // namespace quorvel::helpers
