/*
 * Resolves the folder used as the settings cache and remembers it. ensure_settings_cache_dir reads
 * the remembered path from a JSON file in the local data directory. When that path is blank or the
 * file is missing, it uses a folder under the platform cache directory instead. It then creates
 * the folder, adds the marker where the adoption rule allows, and writes the choice back. Paths
 * travel to and from the file as UTF-8 text through path_text.
 */
#include "commands/settings_cache/directory.h"

#include "commands/settings_cache/statistics.h"
#include "helpers/atomic_file.h"

namespace quorvel::commands::settings_cache {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

Result<void> create_folder(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return fail("failed to create " + directory.string() + ": " + error.message());
  return {};
}

// Strips the same six blank characters from both ends, and a text of only blanks gives an empty
// string; e.g. "  /a/b\n" gives "/a/b".
std::string trimmed(const std::string& text) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The remembered directory, or an empty path when there is none (no file, or a blank "path").
Result<fs::path> read_chosen_dir(const fs::path& config_file) {
  std::error_code error;
  // A missing file is not an error and means the default; only a failure to check whether it
  // exists is reported.
  if (!fs::exists(config_file, error)) {
    if (error) return fail("failed to read " + config_file.string() + ": " + error.message());
    return fs::path();
  }
  const auto text = helpers::read_text_file(config_file);
  if (!text) return text.take_error();
  return parse_settings_cache_config(text.value(), config_file);
}

// True only when path_text had to replace no byte, so the stored text names the same folder when
// it is read back.
bool is_utf8_path(const fs::path& path) { return path_text(path) == path.native(); }

bool is_empty_folder(const fs::path& directory) {
  std::error_code error;
  const bool empty = fs::is_empty(directory, error);
  return !error && empty;
}

}  // namespace

Result<fs::path> parse_settings_cache_config(std::string_view text, const fs::path& config_file) {
  const Json config = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (config.is_discarded()) return fail("invalid JSON in " + config_file.string());
  if (!config.is_object() || !config.contains("path")) {
    return fail("invalid " + config_file.string() + ": missing field `path`");
  }
  if (!config["path"].is_string()) {
    return fail("invalid " + config_file.string() + ": `path` is not a string");
  }
  // Trimming comes before the absolute check, so a "path" of only spaces yields an empty path, the
  // sign for the default directory.
  fs::path chosen(trimmed(config["path"].get<std::string>()));
  // A relative path would name a different folder for every working directory the app starts in.
  if (!chosen.empty() && !chosen.is_absolute()) {
    return fail("invalid " + config_file.string() + ": `path` is not an absolute path");
  }
  return chosen;
}

Result<fs::path> settings_cache_config_path(shell::App& app) {
  const auto data = app.local_data_dir();
  if (!data) return data.take_error();
  if (auto created = create_folder(data.value()); !created) return created.take_error();
  return data.value() / kConfigFileName;
}

Result<fs::path> ensure_settings_cache_dir(shell::App& app) {
  const auto config_file = settings_cache_config_path(app);
  if (!config_file) return config_file.take_error();
  auto directory = read_chosen_dir(config_file.value());
  if (!directory) return directory.take_error();
  const bool is_default = directory.value().empty();
  if (is_default) {
    const auto cache = app.cache_dir();
    if (!cache) return cache.take_error();
    directory = cache.value() / kCacheFolderName;
  }
  // The default folder gets the marker even when it already holds files; a remembered folder gets
  // it only when it is new or empty.
  const auto adoption = is_default ? MarkerAdoption::Owned : MarkerAdoption::NewOrEmptyOnly;
  if (auto marked = ensure_cache_dir_marker(directory.value(), adoption); !marked) return marked.take_error();
  // The default is found again at every start, so a default whose name cannot be stored as text
  // is simply not remembered.
  if (is_default && !is_utf8_path(directory.value())) return directory;
  // The choice is rewritten on every call, so a deleted config file is recreated with the path
  // resolved here.
  if (auto written = write_settings_cache_config(app, directory.value()); !written) return written.take_error();
  return directory;
}

Result<void> ensure_cache_dir_marker(const fs::path& directory, MarkerAdoption adoption) {
  std::error_code error;
  // Taken before create_folder, so a folder this call creates counts as new and may be marked.
  const bool existed = fs::exists(directory, error);
  if (auto created = create_folder(directory); !created) return created;
  if (has_cache_dir_marker(directory)) return {};
  const fs::path marker = directory / kMarkerFileName;
  // Something else by the marker's name (a link, a folder) is not ours to replace.
  if (fs::exists(fs::symlink_status(marker, error))) return {};
  // E.g. under NewOrEmptyOnly, a remembered folder that holds files and no marker stays unmarked;
  // the same folder under Owned is marked.
  const bool adoptable = !existed || adoption == MarkerAdoption::Owned || is_empty_folder(directory);
  if (!adoptable) return {};
  return helpers::write_file_atomically(marker, kMarkerContent);
}

bool has_cache_dir_marker(const fs::path& directory) {
  std::error_code error;
  // symlink_status does not follow links. A failed query gives a status that is not a regular
  // file, so the answer is then false.
  return fs::is_regular_file(fs::symlink_status(directory / kMarkerFileName, error));
}

Result<void> write_settings_cache_config(shell::App& app, const fs::path& directory) {
  if (!is_utf8_path(directory)) {
    return fail("The cache folder name is not valid UTF-8 and cannot be remembered: " + path_text(directory));
  }
  const auto config_file = settings_cache_config_path(app);
  if (!config_file) return config_file.take_error();
  const Json config = {{"path", path_text(directory)}};
  return helpers::write_file_atomically(config_file.value(), config.dump(2));
}

fs::path chosen_cache_dir(const fs::path& folder) {
  // "a/QuorvelCache/" names the same folder as "a/QuorvelCache".
  const fs::path last = folder.has_filename() ? folder.filename() : folder.parent_path().filename();
  return last == kCacheFolderName ? folder : folder / kCacheFolderName;
}

}  // namespace quorvel::commands::settings_cache
