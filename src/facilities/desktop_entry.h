#pragma once

// Writing freedesktop.org desktop entries (autostart entries, the URL-scheme handler).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers/result.h"
#include "shell/paths.h"

namespace quorvel::facilities {

// The value of an Exec key running `arguments` as given: arguments with reserved characters are
// quoted, "%" is doubled (field codes are added by the caller after this), and the whole is
// escaped as a desktop-entry string.
std::string desktop_exec_value(const std::vector<std::string>& arguments);

// "[Desktop Entry]" followed by one "key=value" line per pair, values written as given.
std::string desktop_entry_text(const std::vector<std::pair<std::string, std::string>>& keys);

// A desktop-entry string value: backslashes and line breaks escaped.
std::string desktop_string_value(std::string_view text);

// The value of `key` in the [Desktop Entry] group of `text`, when present.
std::optional<std::string> desktop_entry_value(std::string_view text, std::string_view key);

// $XDG_CONFIG_HOME or ~/.config; $XDG_DATA_HOME or ~/.local/share (relative values are ignored).
Result<std::filesystem::path> xdg_config_home(const shell::EnvironmentLookup& environment);
Result<std::filesystem::path> xdg_data_home(const shell::EnvironmentLookup& environment);

// Writes `contents` crash-safe, creating the folder first.
Result<void> write_file_in_new_folder(const std::filesystem::path& file, std::string_view contents);

}  // namespace quorvel::facilities
