#pragma once

#include "commands/dispatcher.h"

namespace quorvel::commands::desktop_facilities {

// Registers the shell facility commands the pages use, each behind its permission grant.
void register_commands(CommandDispatcher& dispatcher);

}  // namespace quorvel::commands::desktop_facilities
