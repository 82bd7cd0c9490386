#pragma once

#include "commands/reminder/scheduler_state.h"
#include "shell/shell.h"

namespace quorvel::commands::reminder {

// Replaces the to-do list with the page's (to-dos without an id or a name are dropped), drops the
// shown and snoozed reminders of to-dos no longer active, writes the state, wakes the scheduler and
// runs one check at once.
Result<void> sync_task_reminders(shell::App& app, const NativeReminderScheduler& scheduler,
                                 std::vector<NativeCachedTodo> todos);

// Stores a copy of `reminder` that fires again in `minutes` (0 counts as 1), replacing an earlier
// copy of the same reminder or of the same to-do and kind.
Result<void> snooze_task_reminder(shell::App& app, const NativeReminderScheduler& scheduler,
                                  const TaskReminderPayload& reminder, uint32_t minutes);

// True when `text` holds nothing but white space (Unicode's, as typed in Chinese text too).
bool is_blank(std::string_view text);

}  // namespace quorvel::commands::reminder
