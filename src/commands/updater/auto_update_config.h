#pragma once

#include <filesystem>

#include "helpers/result.h"
#include "shell/shell.h"

namespace quorvel::commands::updater {

inline constexpr const char* kAutoUpdateConfigFile = "auto-update-state.json";

// The user's switch for background update checks, kept in "auto-update-state.json".
struct AutoUpdateConfig {
  bool enabled = true;
};

// The data directory (created with its parents) joined with "auto-update-state.json".
Result<std::filesystem::path> auto_update_config_path(shell::App& app);

// A missing, unreadable or invalid file, or an "enabled" that is missing or not a boolean, reads
// as on.
AutoUpdateConfig read_auto_update_config(shell::App& app);

// {"enabled": <bool>} with two-space indentation, written crash-safe.
Result<void> write_auto_update_config(const std::filesystem::path& path, AutoUpdateConfig config);

}  // namespace quorvel::commands::updater
