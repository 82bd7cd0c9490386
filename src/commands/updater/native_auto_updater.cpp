/*
 * Runs the background auto-update loop on its own thread, together with the single check that loop
 * triggers. A Scheduler waits on the shared NativeAutoUpdater's wake signal under the config lock
 * until the switch is on. It then hands the check to the app's async runner, blocks for the
 * result, and waits out the interval, which starts again at the top. A lock or wait failure is
 * logged and followed by a sixty-second back-off. check_native_auto_update stores a found release
 * as the pending update before announcing it, so the page can still take it if it misses the
 * event.
 */
#include "commands/updater/native_auto_updater.h"

#include <future>
#include <system_error>

#include "config/app_config.h"
#include "helpers/crash_hook.h"
#include "helpers/logging.h"

namespace quorvel::commands::updater {
namespace {

namespace logging = helpers::logging;

void log_error(const std::string& message) { logging::error(logging::kUpdaterTarget, message); }

// The scheduler thread's loop. Each wait is one step; a stop request ends it between steps.
class Scheduler {
 public:
  // The thread owns this Scheduler by value, and the shared pointers keep the updater and clock
  // alive for as long as the loop runs.
  Scheduler(shell::App& app, std::shared_ptr<NativeAutoUpdater> updater, std::shared_ptr<helpers::Clock> clock)
      : m_app(app), m_updater(std::move(updater)), m_clock(std::move(clock)) {}

  void run() {
    // A check is labelled "startup" first and "interval" after each timed wait. It is labelled
    // "enabled" when wait_until_enabled had to wait for the switch, for example when the switch
    // was off and is then turned on.
    std::string reason = "startup";
    while (!stopping()) {
      // A false result comes only after a logged failure and its back-off; continue re-tests
      // stopping and retries the wait with the same reason.
      if (!wait_until_enabled(reason)) continue;
      // A stop request can end the enabled-wait while the switch is still off, so the flag is read
      // again before any check starts.
      if (stopping()) return;
      run_check(reason);
      wait_for_interval();
      reason = "interval";
    }
  }

 private:
  bool stopping() const { return m_updater->stopping.load(); }

  // Blocks while the switch is off; false when a broken lock sent it back to the start.
  bool wait_until_enabled(std::string& reason) {
    std::optional<std::string> failure;
    {
      auto access = m_updater->config.lock();
      if (!access) {
        failure = "[auto-update] config lock failed: " + access.error();
      } else {
        // Both conditions are tested again after every wake, so a spurious wake or a notify that
        // leaves the switch off just waits again. request_stop notifies while holding this lock's
        // mutex, so a stop cannot slip between this test and the wait.
        while (!access.value()->enabled && !stopping()) {
          const auto waited = access.value().wait_with(
              [this](std::unique_lock<std::mutex>& lock) { m_clock->wait(m_updater->wake, lock); });
          if (!waited) {
            failure = "[auto-update] wait failed: " + waited.error();
            break;
          }
          // This is set after every wake, so if the switch turns on, the check that follows
          // reports "enabled".
          reason = "enabled";
        }
      }
    }
    // A stop request that ends the wait with the switch off also arrives here as true; run's own
    // stopping test then returns.
    if (!failure) return true;
    log_error(*failure);
    back_off();
    return false;
  }

  // The check runs on the async runner; this thread waits for it, so checks never overlap.
  void run_check(const std::string& reason) {
    // finished is captured by reference; this is sound only because result.get() blocks this frame
    // until set_value has run.
    std::promise<Result<void>> finished;
    auto result = finished.get_future();
    m_app.spawn_async([this, &finished, reason] {
      finished.set_value(check_native_auto_update(m_app, *m_updater, reason));
    });
    // A failed check is only logged; the interval wait still follows, so the next attempt comes
    // after the interval or a wake.
    if (const auto checked = result.get(); !checked) {
      logging::warn(logging::kUpdaterTarget, "[auto-update] check failed: " + checked.error());
    }
  }

  // Up to four hours; a change of the switch ends the wait early.
  void wait_for_interval() {
    std::optional<std::string> failure;
    {
      auto access = m_updater->config.lock();
      if (!access) {
        failure = "[auto-update] config lock before wait failed: " + access.error();
      } else if (!stopping()) {
        // There is a single timed wait, not a loop. Any notify ends it early: turning the switch
        // off an hour in goes back to wait_until_enabled, and turning it on there checks at once.
        const auto deadline = m_clock->now() + kCheckInterval;
        const auto waited = access.value().wait_with([this, deadline](std::unique_lock<std::mutex>& lock) {
          m_clock->wait_until(m_updater->wake, lock, deadline);
        });
        if (!waited) failure = "[auto-update] interval wait failed: " + waited.error();
      }
    }
    if (!failure) return;
    log_error(*failure);
    back_off();
  }

  // Sixty seconds on the clock, so that a broken lock does not spin a core.
  void back_off() {
    // The local mutex and unnotified condition variable mean the wait ends only at the deadline or
    // spuriously. Because request_stop signals wake and not this variable, a stop request is
    // noticed only when a wait returns.
    std::mutex mutex;
    std::condition_variable never_notified;
    std::unique_lock lock(mutex);
    const auto deadline = m_clock->now() + kBrokenLockBackOff;
    while (m_clock->now() < deadline && !stopping()) m_clock->wait_until(never_notified, lock, deadline);
  }

  shell::App& m_app;
  std::shared_ptr<NativeAutoUpdater> m_updater;
  std::shared_ptr<helpers::Clock> m_clock;
};

}  // namespace

// The flag is set before the mutex is taken. Notifying under it guarantees that a scheduler
// already past its stopping test is waiting by then and receives the signal.
void NativeAutoUpdater::request_stop() {
  stopping = true;
  const auto held = config.hold_mutex();
  wake.notify_all();
}

std::shared_ptr<NativeAutoUpdater> init_auto_updater(shell::App& app, std::shared_ptr<UpdateChecker> checker) {
  // The pending update starts empty; the switch starts at the saved value.
  return std::make_shared<NativeAutoUpdater>(read_auto_update_config(app), std::move(checker));
}

Result<void> check_native_auto_update(shell::App& app, NativeAutoUpdater& updater, const std::string& reason) {
  logging::info(logging::kUpdaterTarget, "[auto-update] check start reason=" + reason);
  if (!updater.checker) return fail("the updater is not available");
  auto release = updater.checker->check();
  // Checker errors go back to the caller; the scheduler logs them as warnings.
  if (!release) return release.take_error();

  if (!release.value()) {
    // A broken pending lock is left as it is.
    if (auto pending = updater.pending.lock()) pending.value()->reset();
    logging::info(logging::kUpdaterTarget, "[auto-update] no update available");
    return {};
  }

  // The payload is built outside the lock, stored, and the lock is released before the emit, so a
  // slow emit never holds up take_pending_auto_update.
  const AutoUpdateAvailablePayload payload = make_payload(*release.value(), reason);
  {
    auto pending = updater.pending.lock();
    if (!pending) return pending.take_error();
    *pending.value() = payload;
  }
  logging::info(logging::kUpdaterTarget, "[auto-update] update available current=" + payload.current_version +
                                             " next=" + payload.version + " target=" + payload.target);
  // A failed emit is only logged; the stored pending update still reaches the page through
  // take_pending_auto_update.
  if (const auto sent = app.emit_to(config::kMainWindowLabel, "quorvel:update-available", to_json(payload)); !sent) {
    logging::warn(logging::kUpdaterTarget, "[auto-update] emit update available failed: " + sent.error());
  }
  return {};
}

std::thread start_native_auto_update_scheduler(shell::App& app, std::shared_ptr<NativeAutoUpdater> updater,
                                               std::shared_ptr<helpers::Clock> clock) {
  try {
    // The lambda is mutable because run() is not const. std::thread reports a failure to start as
    // std::system_error.
    return std::thread([scheduler = Scheduler(app, std::move(updater), std::move(clock))]() mutable { scheduler.run(); });
  } catch (const std::system_error&) {
    helpers::logging::fatal("failed to spawn thread");
  }
}

}  // namespace quorvel::commands::updater
