#pragma once

#include <filesystem>

#include "commands/reminder/records.h"
#include "shell/shell.h"

namespace quorvel::commands::reminder {

inline constexpr std::string_view kStateFileName = "task-reminder-state.json";
// Appended to the state file's name for the copy kept when the file cannot be read.
inline constexpr std::string_view kDamagedSuffix = ".damaged";

// The state file in the per-user local data folder, which is created (with its parents) first.
Result<std::filesystem::path> native_reminder_state_path(shell::App& app);

// The state as the file's text holds it; an error says what is wrong with the text.
Result<ReminderSchedulerPersisted> parse_native_reminder_state(std::string_view text);

// The persisted state. A missing file gives the empty state; a file that cannot be read or is not
// a valid state also gives the empty state, and is first moved aside (one copy kept, one log record)
// so that the next write does not destroy what it held.
ReminderSchedulerPersisted read_native_reminder_state(shell::App& app);

// Writes the state as JSON with two-space indentation and no trailing newline. The file is
// replaced as a whole (temporary file, flush, rename), so a crash in the middle leaves the previous
// state rather than an empty file that would forget every shown reminder and snooze.
Result<void> write_native_reminder_state(shell::App& app, const ReminderSchedulerPersisted& state);

}  // namespace quorvel::commands::reminder
