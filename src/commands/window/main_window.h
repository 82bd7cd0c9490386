#pragma once

#include "shell/shell.h"

namespace quorvel::commands::window {

inline constexpr std::string_view kMainWindowMissing = "Main window is not available.";

// Un-minimises, shows and focuses the main window; stops at the first failing step.
Result<void> show_main_window(shell::App& app);

// Queues show_main_window on the main thread; a failure of the task itself is only logged.
// The result tells whether the task could be queued.
Result<void> show_main_window_on_main_thread(shell::App& app);

}  // namespace quorvel::commands::window
