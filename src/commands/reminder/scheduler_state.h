#pragma once

#include <condition_variable>
#include <memory>

#include "commands/reminder/records.h"
#include "helpers/clock.h"
#include "helpers/guarded.h"

namespace quorvel::commands::reminder {

// The managed state of the native reminders. The handles are shared with the scheduler thread; the
// condition variable is bound to the state's lock and wakes the thread when the state changes.
struct NativeReminderScheduler {
  std::shared_ptr<helpers::Guarded<ReminderSchedulerPersisted>> state;
  std::shared_ptr<std::condition_variable> wake;
  std::shared_ptr<helpers::Clock> clock;
};

inline NativeReminderScheduler make_native_reminder_scheduler(ReminderSchedulerPersisted initial,
                                                              std::shared_ptr<helpers::Clock> clock) {
  return NativeReminderScheduler{std::make_shared<helpers::Guarded<ReminderSchedulerPersisted>>(std::move(initial)),
                                 std::make_shared<std::condition_variable>(), std::move(clock)};
}

}  // namespace quorvel::commands::reminder
