#pragma once

#include <string>

#include "commands/dispatcher.h"
#include "commands/settings_cache/statistics.h"

namespace quorvel::commands::settings_cache {

// The directory in use, resolved afresh, and its totals.
Result<SettingsCacheState> get_settings_cache_state(shell::App& app);

// Moves the cache to `folder` (see chosen_cache_dir): nothing is copied and the previous
// directory is left as it is. The folder must be an absolute path and its name valid UTF-8.
Result<SettingsCacheState> set_settings_cache_path(shell::App& app, const std::string& folder);

// Empties the directory in use, keeping only its marker; links are removed, never their targets.
// A directory that is not named "QuorvelCache" or holds no marker of its own is refused untouched.
Result<SettingsCacheState> clear_settings_cache(shell::App& app);

// get_settings_cache_state, set_settings_cache_path {"path"}, clear_settings_cache.
void register_commands(CommandDispatcher& dispatcher);

}  // namespace quorvel::commands::settings_cache
