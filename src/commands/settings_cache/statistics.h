#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "helpers/result.h"

namespace quorvel::commands::settings_cache {

// The file that marks a folder as the cache directory; never counted, never deleted.
inline constexpr std::string_view kMarkerFileName = ".quorvel-cache-dir";

// What the settings page shows of the cache directory.
struct SettingsCacheState {
  std::string path;
  uint64_t size_bytes = 0;
  uint64_t file_count = 0;
  uint64_t log_entry_count = 0;

  // {"path", "sizeBytes", "fileCount", "logEntryCount"} in this order.
  nlohmann::ordered_json to_json() const;
};

// The path as text; byte sequences that are not UTF-8 become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Lines of a text: separated by line feeds, a final line feed starts no further line, an empty
// text has none. Text that is not UTF-8 has none either.
uint64_t count_text_lines(std::string_view text);

// Adds the regular files below `directory` to `totals`. Symbolic links are neither counted nor
// followed; lines are counted in files whose extension is exactly "jsonl", "log" or "txt".
// A directory that cannot be queried at all adds nothing.
Result<void> collect_cache_stats(const std::filesystem::path& directory, SettingsCacheState& totals);

// The totals of `directory`, starting from zero.
Result<SettingsCacheState> inspect_settings_cache_dir(const std::filesystem::path& directory);

}  // namespace quorvel::commands::settings_cache
