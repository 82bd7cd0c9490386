#pragma once

#include "commands/dispatcher.h"

namespace quorvel::commands::core_facility {

// The shell's core facilities the pages use:
//   "app:version"           -> the running version ("0.3.1")
//   "window:start_dragging" -> null; the calling window follows the pointer until the button is up
//   "process:restart"       -> null; the application ends and starts again
//   "process:exit" {code}   -> null; the application ends with `code`
void register_commands(CommandDispatcher& dispatcher);

}  // namespace quorvel::commands::core_facility
