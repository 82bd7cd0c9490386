#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "commands/updater/auto_update_config.h"
#include "commands/updater/update_payload.h"
#include "commands/updater/update_release.h"
#include "helpers/clock.h"
#include "helpers/guarded.h"
#include "shell/shell.h"

namespace quorvel::commands::updater {

inline constexpr std::chrono::seconds kCheckInterval{14'400};
inline constexpr std::chrono::seconds kBrokenLockBackOff{60};

// What the update commands and the scheduler thread share: the switch (whose lock the wake
// signal uses) and the pending update, each behind its own lock. No code holds both.
struct NativeAutoUpdater {
  NativeAutoUpdater(AutoUpdateConfig initial, std::shared_ptr<UpdateChecker> update_checker)
      : config(initial), checker(std::move(update_checker)) {}

  helpers::Guarded<AutoUpdateConfig> config;
  std::condition_variable wake;
  helpers::Guarded<std::optional<AutoUpdateAvailablePayload>> pending;
  const std::shared_ptr<UpdateChecker> checker;
  // Ends the scheduler thread at its next step; the product never stops it, tests do.
  std::atomic<bool> stopping = false;

  void request_stop();
};

// Reads the switch and creates the shared parts with an empty pending update. Never fails.
std::shared_ptr<NativeAutoUpdater> init_auto_updater(shell::App& app, std::shared_ptr<UpdateChecker> checker);

// One check: remembers a found release as the pending update and announces it to the main window.
Result<void> check_native_auto_update(shell::App& app, NativeAutoUpdater& updater, const std::string& reason);

// Checks at start, then every four hours while the switch is on, and at once when it is turned on.
// A thread that cannot be created is a fatal failure ("failed to spawn thread").
std::thread start_native_auto_update_scheduler(shell::App& app, std::shared_ptr<NativeAutoUpdater> updater,
                                               std::shared_ptr<helpers::Clock> clock);

}  // namespace quorvel::commands::updater
