/*
 * Registers the synchronous commands for the auto-update switch and the pending release. Each
 * command finds the shared NativeAutoUpdater in the app's managed states and fails while it is
 * missing. Setting the switch changes it in memory, saves it and then wakes the scheduler; taking
 * the pending update hands it over once.
 */
#include "commands/updater/updater_commands.h"

#include "commands/updater/native_auto_updater.h"
#include "helpers/logging.h"

namespace quorvel::commands::updater {
namespace {

namespace logging = helpers::logging;

Result<std::shared_ptr<NativeAutoUpdater>> updater_of(const CommandContext& context) {
  auto updater = context.app.states().get<NativeAutoUpdater>();
  if (!updater) return fail("the auto-updater is not ready");
  return updater;
}

Result<Json> set_auto_update_enabled(const CommandContext& context, bool enabled) {
  auto updater = updater_of(context);
  if (!updater) return updater.take_error();
  {
    auto config = updater.value()->config.lock();
    if (!config) return config.take_error();
    // Setting the same value again returns at once, with no save and no wake.
    if (config.value()->enabled == enabled) return Json(nullptr);
    // The new value holds in memory even when saving fails; the scheduler sees it at its next wake.
    config.value()->enabled = enabled;
    const auto path = auto_update_config_path(context.app);
    if (!path) return path.take_error();
    // If saving fails, this return skips the notify below.
    if (const auto written = write_auto_update_config(path.value(), AutoUpdateConfig{enabled}); !written) {
      return written.take_error();
    }
  }
  // The notify comes after the config lock is released, so the woken scheduler can take that lock
  // at once; it ends either kind of wait.
  updater.value()->wake.notify_all();
  logging::info(logging::kUpdaterTarget, std::string("[auto-update] enabled=") + (enabled ? "true" : "false"));
  return Json(nullptr);
}

}  // namespace

void register_commands(CommandDispatcher& dispatcher) {
  dispatcher.add("get_auto_update_enabled", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    auto updater = updater_of(context);
    if (!updater) return updater.take_error();
    auto config = updater.value()->config.lock();
    if (!config) return config.take_error();
    return Json(config.value()->enabled);
  });

  dispatcher.add<bool>(
      "set_auto_update_enabled", CommandKind::Sync,
      [](const Arguments& arguments) { return arguments.boolean("enabled"); }, set_auto_update_enabled);

  dispatcher.add("take_pending_auto_update", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    auto updater = updater_of(context);
    if (!updater) return updater.take_error();
    auto pending = updater.value()->pending.lock();
    if (!pending) return pending.take_error();
    // exchange empties the slot, so each found release is handed over once; a second call returns
    // null until a later check finds a release.
    const auto payload = std::exchange(*pending.value(), std::nullopt);
    return payload ? Json(to_json(*payload)) : Json(nullptr);
  });
}

}  // namespace quorvel::commands::updater
