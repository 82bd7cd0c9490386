#pragma once

#include <string_view>

#include "shell/shell.h"

namespace quorvel::commands::window {

// Leaves the window out of the task bar where the platform can. Some platforms cannot (Wayland has
// no such request): the window must still be placed and shown, so the refusal is logged, once per
// window label for the life of the process, and never returned.
void skip_taskbar_best_effort(shell::Window& window, std::string_view log_target, std::string_view area_tag);

}  // namespace quorvel::commands::window
