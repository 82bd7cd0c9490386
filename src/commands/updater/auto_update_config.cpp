/*
 * Stores the on/off switch for background update checks as a small JSON file in the local data
 * directory. Reading never fails, and every problem falls back to the default config; writing goes
 * through the atomic file helper.
 */
#include "commands/updater/auto_update_config.h"

#include <nlohmann/json.hpp>

#include "helpers/atomic_file.h"

namespace quorvel::commands::updater {

Result<std::filesystem::path> auto_update_config_path(shell::App& app) {
  auto folder = app.local_data_dir();
  if (!folder) return folder.take_error();
  std::error_code error;
  std::filesystem::create_directories(folder.value(), error);
  if (error) return fail("failed to create " + folder.value().string() + ": " + error.message());
  return folder.value() / kAutoUpdateConfigFile;
}

AutoUpdateConfig read_auto_update_config(shell::App& app) {
  const auto path = auto_update_config_path(app);
  if (!path) return {};
  const auto text = helpers::read_text_file(path.value());
  if (!text) return {};
  const auto file = nlohmann::json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
  // A parse failure yields a discarded value, which is not an object, so this check also covers
  // malformed text.
  if (!file.is_object()) return {};
  const auto enabled = file.find("enabled");
  if (enabled == file.end() || !enabled->is_boolean()) return {};
  return AutoUpdateConfig{enabled->get<bool>()};
}

Result<void> write_auto_update_config(const std::filesystem::path& path, AutoUpdateConfig config) {
  const nlohmann::ordered_json file = {{"enabled", config.enabled}};
  return helpers::write_file_atomically(path, file.dump(2));
}

}  // namespace quorvel::commands::updater
