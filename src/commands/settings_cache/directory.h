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

// The remembered directory in the text of "settings-cache.json" (`config_file` names it in
// errors): empty when the "path" is blank; an error for anything else that is not an absolute path.
Result<std::filesystem::path> parse_settings_cache_config(std::string_view text,
                                                         const std::filesystem::path& config_file);

// The local data directory (created when missing) joined with "settings-cache.json".
Result<std::filesystem::path> settings_cache_config_path(shell::App& app);

// The directory in use: the remembered choice when it is not blank, else the default. The marker
// is made where it may be (see ensure_cache_dir_marker) and the choice is rewritten with the
// directory. A remembered path that is not absolute is refused like a damaged file.
Result<std::filesystem::path> ensure_settings_cache_dir(shell::App& app);

// Whose folder a marker may be put in.
enum class MarkerAdoption {
  // A folder the application made, or one holding nothing: a folder that already holds files and
  // no marker belongs to someone else and is never marked, so it can never be cleared.
  NewOrEmptyOnly,
  // The default directory, inside the application's own cache folder.
  Owned,
};

// Creates the directory with its parents when missing and puts the marker in it when the adoption
// rule allows. A folder left unmarked is still measured; only clearing needs the marker.
Result<void> ensure_cache_dir_marker(const std::filesystem::path& directory,
                                     MarkerAdoption adoption = MarkerAdoption::NewOrEmptyOnly);

// Whether the marker is in the directory, as a regular file (a link does not count).
bool has_cache_dir_marker(const std::filesystem::path& directory);

// Remembers `directory` as the choice (crash-safe). A name that is not valid UTF-8 is refused: the
// file holds text, and a lossy copy would name another folder at the next start.
Result<void> write_settings_cache_config(shell::App& app, const std::filesystem::path& directory);

// The directory for a folder the user chose: the folder itself when its last component is
// "QuorvelCache", else the folder joined with "QuorvelCache".
std::filesystem::path chosen_cache_dir(const std::filesystem::path& folder);

}  // namespace quorvel::commands::settings_cache
