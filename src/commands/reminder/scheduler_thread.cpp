#include "commands/reminder/scheduler_thread.h"

#include <algorithm>

#include "commands/reminder/candidates.h"
#include "commands/reminder/reminder_check.h"
#include "helpers/logging.h"

namespace quorvel::commands::reminder {
namespace {

namespace logging = helpers::logging;
using std::chrono::seconds;

// A poisoned lock stays broken, so every pass would fail at once; the thread backs off instead of
// spinning, up to a minute between passes.
constexpr seconds kFirstBackOff{1};
constexpr seconds kLongestBackOff{60};
// Far-future occurrences are waited for in steps, so the deadline always fits the clock's range.
constexpr int64_t kLongestWaitSeconds = 7 * 86'400;

helpers::TimePoint wake_time(int64_t next, helpers::TimePoint now) {
  const int64_t now_seconds = helpers::unix_seconds(now);
  if (next - now_seconds > kLongestWaitSeconds) return now + seconds(kLongestWaitSeconds);
  // At the occurrence's own second, not a whole number of seconds from a moment inside a second.
  return std::max(helpers::from_unix_seconds(next), now + seconds(1));
}

void back_off(const NativeReminderScheduler& scheduler, const std::atomic<bool>& stop_requested, seconds pause) {
  auto held = scheduler.state->hold_mutex();
  if (stop_requested) return;
  scheduler.clock->wait_until(*scheduler.wake, held, scheduler.clock->now() + pause);
}

void run_scheduler(shell::App& app, const NativeReminderScheduler& scheduler,
                   const std::shared_ptr<std::atomic<bool>>& stop_requested) {
  seconds back_off_pause = kFirstBackOff;
  while (!*stop_requested) {
    if (auto checked = check_native_task_reminders(app, scheduler); !checked) {
      logging::error(logging::kReminderTarget, "[task-reminder] background check failed: " + checked.error());
    }
    auto locked = scheduler.state->lock();
    if (!locked) {
      logging::error(logging::kReminderTarget, "[task-reminder] scheduler state lock failed: " + locked.error());
      back_off(scheduler, *stop_requested, back_off_pause);
      back_off_pause = std::min(back_off_pause * 2, kLongestBackOff);
      continue;
    }
    back_off_pause = kFirstBackOff;
    // Looked at under the lock: stop() sets it under the same lock before waking the thread.
    if (*stop_requested) return;

    const helpers::TimePoint now = scheduler.clock->now();
    const auto next = next_native_reminder_trigger_at(*locked.value(), helpers::unix_seconds(now));
    if (next && *next <= helpers::unix_seconds(now)) continue;
    if (next) {
      const auto deadline = wake_time(*next, now);
      auto waited = locked.value().wait_with(
          [&](std::unique_lock<std::mutex>& lock) { scheduler.clock->wait_until(*scheduler.wake, lock, deadline); });
      if (!waited)
        logging::error(logging::kReminderTarget, "[task-reminder] scheduler timed wait failed: " + waited.error());
    } else {
      auto waited = locked.value().wait_with(
          [&](std::unique_lock<std::mutex>& lock) { scheduler.clock->wait(*scheduler.wake, lock); });
      if (!waited) logging::error(logging::kReminderTarget, "[task-reminder] scheduler wait failed: " + waited.error());
    }
  }
}

}  // namespace

ReminderSchedulerThread::ReminderSchedulerThread(NativeReminderScheduler scheduler,
                                                 std::shared_ptr<std::atomic<bool>> stop_requested, std::thread thread)
    : m_scheduler(std::move(scheduler)), m_stop_requested(std::move(stop_requested)), m_thread(std::move(thread)) {}

ReminderSchedulerThread::~ReminderSchedulerThread() { stop(); }

void ReminderSchedulerThread::detach() {
  if (m_thread.joinable()) m_thread.detach();
}

void ReminderSchedulerThread::stop() {
  if (!m_thread.joinable()) return;
  {
    auto held = m_scheduler.state->hold_mutex();
    *m_stop_requested = true;
  }
  m_scheduler.wake->notify_all();
  m_thread.join();
}

ReminderSchedulerThread start_native_reminder_scheduler(shell::App& app, NativeReminderScheduler scheduler) {
  auto stop_requested = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([&app, scheduler, stop_requested] { run_scheduler(app, scheduler, stop_requested); });
  return ReminderSchedulerThread(std::move(scheduler), std::move(stop_requested), std::move(thread));
}

}  // namespace quorvel::commands::reminder
