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

std::string trimmed(const std::string& text) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The remembered directory, or an empty path when there is none (no file, or a blank "path").
Result<fs::path> read_chosen_dir(const fs::path& config_file) {
  std::error_code error;
  if (!fs::exists(config_file, error)) {
    if (error) return fail("failed to read " + config_file.string() + ": " + error.message());
    return fs::path();
  }
  const auto text = helpers::read_text_file(config_file);
  if (!text) return text.take_error();
  const Json config = Json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
  if (config.is_discarded()) return fail("invalid JSON in " + config_file.string());
  if (!config.is_object() || !config.contains("path")) {
    return fail("invalid " + config_file.string() + ": missing field `path`");
  }
  if (!config["path"].is_string()) {
    return fail("invalid " + config_file.string() + ": `path` is not a string");
  }
  return fs::path(trimmed(config["path"].get<std::string>()));
}

}  // namespace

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
  if (directory.value().empty()) {
    const auto cache = app.cache_dir();
    if (!cache) return cache.take_error();
    directory = cache.value() / kCacheFolderName;
  }
  if (auto marked = ensure_cache_dir_marker(directory.value()); !marked) return marked.take_error();
  if (auto written = write_settings_cache_config(app, directory.value()); !written) return written.take_error();
  return directory;
}

Result<void> ensure_cache_dir_marker(const fs::path& directory) {
  if (auto created = create_folder(directory); !created) return created;
  const fs::path marker = directory / kMarkerFileName;
  std::error_code error;
  if (fs::exists(fs::symlink_status(marker, error))) return {};
  return helpers::write_file_atomically(marker, kMarkerContent);
}

Result<void> write_settings_cache_config(shell::App& app, const fs::path& directory) {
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
