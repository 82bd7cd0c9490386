#pragma once

#include "commands/dispatcher.h"

namespace quorvel::commands::window {

// Registers focus_main_window, window_minimize, window_toggle_maximize, window_close,
// open_reminder_window, mark_reminder_window_ready, hide_reminder_window and the today window's
// commands.
void register_commands(CommandDispatcher& dispatcher);

}  // namespace quorvel::commands::window
