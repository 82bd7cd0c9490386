#pragma once

#include "commands/dispatcher.h"

namespace quorvel::commands::reminder {

// Registers sync_task_reminders and snooze_task_reminder.
void register_commands(CommandDispatcher& dispatcher);

}  // namespace quorvel::commands::reminder
