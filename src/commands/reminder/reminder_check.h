#pragma once

#include "commands/reminder/scheduler_state.h"
#include "shell/shell.h"

namespace quorvel::commands::reminder {

// Limits of the persisted lists; trimming drops the oldest entries.
inline constexpr std::size_t kTriggeredIdLimit = 500;
inline constexpr std::size_t kActiveReminderLimit = 100;
inline constexpr std::size_t kSnoozedReminderLimit = 100;

// Keeps the last `limit` entries, dropping the oldest from the front.
template <class Entry>
void keep_newest(std::vector<Entry>& entries, std::size_t limit) {
  if (entries.size() > limit) entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(limit));
}

// One reminder check: finds the occurrences that are due and not yet shown, marks them shown,
// writes the state and hands them, as one batch, to the reminder window. The state lock is
// released before the window is touched.
Result<void> check_native_task_reminders(shell::App& app, const NativeReminderScheduler& scheduler);

// Drops the oldest ids beyond the limit, except ids of occurrences still inside the catch-up
// window: forgetting those would let the next check show them again.
void trim_triggered_ids(std::vector<std::string>& triggered_ids, int64_t now);

}  // namespace quorvel::commands::reminder
