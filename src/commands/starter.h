#pragma once

#include <string_view>

#include "shell/shell.h"

namespace quorvel::commands::starter {

// In the local data directory once the first-install step has run; content "1".
inline constexpr std::string_view kInitMarkerFileName = ".init";

// First start after installation: turns start at login on once, then writes the marker so that
// later starts leave the user's choice alone (even when enabling failed). Never fails; problems
// are logged.
void init_autostart(shell::App& app);

}  // namespace quorvel::commands::starter
