/*
 * Registers the four core shell commands and ties each to the facility that grants it: version and
 * window dragging to Core, restart and exit to Process.
 */
#include "commands/core_facility.h"

#include "config/app_config.h"

namespace quorvel::commands::core_facility {

void register_commands(CommandDispatcher& dispatcher) {
  dispatcher.add("app:version", CommandKind::Sync,
                 [](const CommandContext&) -> Result<Json> { return Json(std::string(config::kVersion)); });
  dispatcher.require_grant("app:version", config::Facility::Core);

  dispatcher.add("window:start_dragging", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    // A call with no calling window is answered with an error instead of dragging any window.
    if (!context.window) return fail("no calling window");
    return null_or_error(context.window->start_dragging());
  });
  dispatcher.require_grant("window:start_dragging", config::Facility::Core);

  dispatcher.add("process:restart", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    context.app.restart();
    return Json(nullptr);
  });
  dispatcher.require_grant("process:restart", config::Facility::Process);

  // The exit code is decoded before the body runs, so a negative or over-u32 code is refused and
  // the application keeps running.
  dispatcher.add<uint32_t>(
      "process:exit", CommandKind::Sync, [](const Arguments& arguments) { return arguments.unsigned32("code"); },
      [](const CommandContext& context, uint32_t code) -> Result<Json> {
        context.app.exit(static_cast<int>(code));
        return Json(nullptr);
      });
  dispatcher.require_grant("process:exit", config::Facility::Process);
}

}  // namespace quorvel::commands::core_facility
