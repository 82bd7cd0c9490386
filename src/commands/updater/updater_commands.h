#pragma once

#include "commands/dispatcher.h"

namespace quorvel::commands::updater {

// get_auto_update_enabled, set_auto_update_enabled, take_pending_auto_update; they find the
// NativeAutoUpdater among the managed states.
void register_commands(CommandDispatcher& dispatcher);

}  // namespace quorvel::commands::updater
