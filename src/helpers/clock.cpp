/*
 * Puts the real clock behind the Clock interface and adds time helpers on top of it. sleep_for
 * waits only through the Clock it is given, so a fake clock decides when it returns.
 */
#include "helpers/clock.h"

#include <algorithm>

namespace quorvel::helpers {
namespace {

class SystemClock : public Clock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }

  void wait_until(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, TimePoint deadline) override {
    condition.wait_until(lock, deadline);
  }

  void wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock) override { condition.wait(lock); }
};

}  // namespace

std::shared_ptr<Clock> system_clock() {
  // One shared instance, created on the first call, is handed to every caller.
  static const auto clock = std::make_shared<SystemClock>();
  return clock;
}

void sleep_for(Clock& clock, std::chrono::nanoseconds duration) {
  const TimePoint deadline = clock.now() + std::chrono::duration_cast<TimePoint::duration>(duration);
  // Nothing notifies this condition: only the deadline ends the wait.
  std::mutex mutex;
  std::condition_variable condition;
  std::unique_lock lock(mutex);
  while (clock.now() < deadline) clock.wait_until(condition, lock, deadline);
}

int64_t unix_seconds(TimePoint moment) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(moment.time_since_epoch()).count();
  // floor rounds towards the past: 1.9 s gives 1, and -0.5 s gives -1, which is then raised to 0.
  return std::max<int64_t>(seconds, 0);
}

TimePoint from_unix_seconds(int64_t seconds) {
  using std::chrono::duration_cast;
  constexpr int64_t kLatest = duration_cast<std::chrono::seconds>(TimePoint::duration::max()).count();
  constexpr int64_t kEarliest = duration_cast<std::chrono::seconds>(TimePoint::duration::min()).count();
  // Clamping first keeps the conversion to the clock's finer ticks from overflowing for huge
  // inputs.
  return TimePoint(duration_cast<TimePoint::duration>(std::chrono::seconds(std::clamp(seconds, kEarliest, kLatest))));
}

}  // namespace quorvel::helpers
