#include "commands/core_facility.h"

#include "config/app_config.h"

namespace quorvel::commands::core_facility {

void register_commands(CommandDispatcher& dispatcher) {
  dispatcher.add("app:version", CommandKind::Sync,
                 [](const CommandContext&) -> Result<Json> { return Json(std::string(config::kVersion)); });
  dispatcher.require_grant("app:version", config::Facility::Core);

  dispatcher.add("window:start_dragging", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    if (!context.window) return fail("no calling window");
    return null_or_error(context.window->start_dragging());
  });
  dispatcher.require_grant("window:start_dragging", config::Facility::Core);
}

}  // namespace quorvel::commands::core_facility
