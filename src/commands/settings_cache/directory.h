#pragma once

#include <filesystem>
#include <string_view>

#include "helpers/result.h"
#include "shell/shell.h"

namespace quorvel::commands::settings_cache {

// The remembered choice, {"path": <directory>}, in the local data directory.
inline constexpr std::string_view kConfigFileName = "settings-cache.json";
// The default directory's name under the platform cache directory, and the name every chosen
// folder gets joined with unless it already carries it.
inline constexpr std::string_view kCacheFolderName = "QuorvelCache";
inline constexpr std::string_view kMarkerContent = "Quorvel cache directory\n";

// The local data directory (created when missing) joined with "settings-cache.json".
Result<std::filesystem::path> settings_cache_config_path(shell::App& app);

// The directory in use: the remembered choice when it is not blank, else the default. The marker
// is made and the choice is rewritten with the directory.
Result<std::filesystem::path> ensure_settings_cache_dir(shell::App& app);

// Creates the directory with its parents and the marker file in it when they are missing.
Result<void> ensure_cache_dir_marker(const std::filesystem::path& directory);

// Remembers `directory` as the choice (crash-safe).
Result<void> write_settings_cache_config(shell::App& app, const std::filesystem::path& directory);

// The directory for a folder the user chose: the folder itself when its last component is
// "QuorvelCache", else the folder joined with "QuorvelCache".
std::filesystem::path chosen_cache_dir(const std::filesystem::path& folder);

}  // namespace quorvel::commands::settings_cache
