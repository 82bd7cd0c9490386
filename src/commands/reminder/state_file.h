#pragma once

#include <filesystem>

#include "commands/reminder/records.h"
#include "shell/shell.h"

namespace quorvel::commands::reminder {

inline constexpr std::string_view kStateFileName = "task-reminder-state.json";

// The state file in the per-user local data folder, which is created (with its parents) first.
Result<std::filesystem::path> native_reminder_state_path(shell::App& app);

// The persisted state; anything missing, unreadable or invalid gives the empty state, silently.
ReminderSchedulerPersisted read_native_reminder_state(shell::App& app);

// Writes the state as JSON with two-space indentation and no trailing newline. The file is
// replaced as a whole (temporary file, flush, rename), so a crash in the middle leaves the previous
// state rather than an empty file that would forget every shown reminder and snooze.
Result<void> write_native_reminder_state(shell::App& app, const ReminderSchedulerPersisted& state);

}  // namespace quorvel::commands::reminder
