#pragma once

#include <optional>
#include <string_view>

#include "commands/dispatcher.h"
#include "commands/window/today_geometry.h"

namespace quorvel::commands::window {

// Creates the today window if needed, gives it `view` and expands it at `edge` (the right when
// none), centred along the edge.
Result<void> open_today_window(shell::App& app, std::string_view view, std::optional<TodayWindowEdge> edge);

// Hides the today window if it exists; it keeps its runtime for the next open.
Result<void> close_today_window(shell::App& app);

// Registers the nine today window commands.
void register_today_window_commands(CommandDispatcher& dispatcher);

}  // namespace quorvel::commands::window
