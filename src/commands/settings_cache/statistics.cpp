/*
 * Measures the cache directory for the settings page and turns paths into displayable text.
 * collect_cache_stats walks the tree recursively and adds each regular file's size and count into
 * one shared SettingsCacheState. It also counts lines in files with a log-like extension.
 * inspect_settings_cache_dir starts those totals from zero and adds the path. One UTF-8 validator
 * serves both path_text, which replaces bad bytes, and count_text_lines, which refuses invalid
 * text.
 */
#include "commands/settings_cache/statistics.h"

#include <algorithm>
#include <array>

#include "helpers/atomic_file.h"

namespace quorvel::commands::settings_cache {
namespace {

namespace fs = std::filesystem;

// Matched against the whole extension with its dot and with case kept, so ".LOG" or ".Txt" is not
// line-counted.
constexpr std::array<std::string_view, 3> kLineCountedExtensions = {".jsonl", ".log", ".txt"};

// Length of the UTF-8 sequence starting at `text[at]`, or 0 when it is not a valid one (overlong
// forms, surrogates and values past U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Narrowing the first continuation byte rejects overlong three-byte forms after 0xE0 and
    // surrogates after 0xED; 0xF0 and 0xF4 do the same for overlong and out-of-range four-byte
    // forms.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid, and no byte past the end is read.
  if (at + length > text.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t index = at + 2; index < at + length; ++index) {
    if (byte(index) < 0x80 || byte(index) > 0xBF) return 0;
  }
  return length;
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

bool counts_lines(const fs::path& file) {
  const std::string extension = file.extension().string();
  return std::find(kLineCountedExtensions.begin(), kLineCountedExtensions.end(), extension) !=
         kLineCountedExtensions.end();
}

Error filesystem_error(std::string_view action, const fs::path& path, const std::error_code& error) {
  return fail(std::string(action) + " " + path.string() + ": " + error.message());
}

}  // namespace

nlohmann::ordered_json SettingsCacheState::to_json() const {
  return {{"path", path}, {"sizeBytes", size_bytes}, {"fileCount", file_count}, {"logEntryCount", log_entry_count}};
}

std::string path_text(const fs::path& path) {
  const std::string& bytes = path.native();
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = utf8_sequence_length(bytes, at);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      // Only one byte is skipped per failure, so each bad byte becomes its own replacement
      // character; e.g. two stray 0x80 bytes give two.
      ++at;
    } else {
      text.append(bytes, at, length);
      at += length;
    }
  }
  return text;
}

uint64_t count_text_lines(std::string_view text) {
  if (text.empty() || !is_utf8(text)) return 0;
  const auto feeds = static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
  // E.g. "a\nb\n" has two feeds and ends with one, giving 2; "a\nb" has one feed and no final one,
  // which also gives 2.
  return text.back() == '\n' ? feeds : feeds + 1;
}

Result<void> collect_cache_stats(const fs::path& directory, SettingsCacheState& totals) {
  std::error_code error;
  const fs::file_status queried = fs::status(directory, error);
  if (error || !fs::exists(queried)) return {};

  fs::directory_iterator entries(directory, error);
  if (error) return filesystem_error("failed to list", directory, error);
  // A failed step leaves its code in error, which the next pass or the check after the loop turns
  // into an error result.
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return filesystem_error("failed to read an entry of", directory, error);
    const fs::path& entry = entries->path();
    // The marker is skipped by name at every depth, not only at the top.
    if (entry.filename() == kMarkerFileName) continue;
    // The entry's own type: a symbolic link is a link here, never its target.
    const fs::file_status status = fs::symlink_status(entry, error);
    if (error) return filesystem_error("failed to read metadata of", entry, error);
    if (fs::is_regular_file(status)) {
      const uintmax_t size = fs::file_size(entry, error);
      if (error) return filesystem_error("failed to read metadata of", entry, error);
      totals.size_bytes += size;
      totals.file_count += 1;
      if (counts_lines(entry)) {
        // A file that cannot be read as text adds no lines and is not an error.
        if (const auto text = helpers::read_text_file(entry)) totals.log_entry_count += count_text_lines(text.value());
      }
    } else if (fs::is_directory(status)) {
      // Subfolders add into the same totals, and the first error anywhere below ends the whole
      // walk.
      if (auto nested = collect_cache_stats(entry, totals); !nested) return nested;
    }
  }
  if (error) return filesystem_error("failed to list", directory, error);
  return {};
}

Result<SettingsCacheState> inspect_settings_cache_dir(const fs::path& directory) {
  SettingsCacheState totals;
  if (auto collected = collect_cache_stats(directory, totals); !collected) return collected.take_error();
  // The path is set only after a successful walk, so a failed walk returns no partial totals.
  totals.path = path_text(directory);
  return totals;
}

}  // namespace quorvel::commands::settings_cache
