#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "commands/reminder/scheduler_state.h"
#include "shell/shell.h"

namespace quorvel::commands::reminder {

// The reminder scheduler thread: checks, then sleeps until the next occurrence (at least a second)
// or, with nothing pending, until a sync or snooze wakes it. It never polls.
class ReminderSchedulerThread {
 public:
  ReminderSchedulerThread(ReminderSchedulerThread&&) = default;
  ReminderSchedulerThread& operator=(ReminderSchedulerThread&&) = delete;
  // Stops and joins the thread unless it was detached.
  ~ReminderSchedulerThread();

  // The application's thread lives as long as the process.
  void detach();
  // Asks the thread to end after its current step, wakes it and waits for it.
  void stop();

 private:
  friend ReminderSchedulerThread start_native_reminder_scheduler(shell::App&, NativeReminderScheduler);
  ReminderSchedulerThread(NativeReminderScheduler scheduler, std::shared_ptr<std::atomic<bool>> stop_requested,
                          std::thread thread);

  NativeReminderScheduler m_scheduler;
  std::shared_ptr<std::atomic<bool>> m_stop_requested;
  std::thread m_thread;
};

// Starts the thread; its first check runs at once, so occurrences that fell due while the program
// was not running are shown right after start-up.
ReminderSchedulerThread start_native_reminder_scheduler(shell::App& app, NativeReminderScheduler scheduler);

}  // namespace quorvel::commands::reminder
