#include "commands/settings_cache/commands.h"

#include "commands/settings_cache/directory.h"

namespace quorvel::commands::settings_cache {
namespace {

namespace fs = std::filesystem;

Result<void> remove_entry(const fs::path& entry) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(entry, error);
  if (error) return fail("failed to read metadata of " + entry.string() + ": " + error.message());
  // remove_all never follows a symbolic link; a link found anywhere goes, its target stays.
  if (fs::is_directory(status)) {
    fs::remove_all(entry, error);
  } else {
    fs::remove(entry, error);
  }
  if (error) return fail("failed to remove " + entry.string() + ": " + error.message());
  return {};
}

Result<Json> as_json(const Result<SettingsCacheState>& state) {
  if (!state) return state.take_error();
  return Json(state.value().to_json());
}

}  // namespace

Result<SettingsCacheState> get_settings_cache_state(shell::App& app) {
  const auto directory = ensure_settings_cache_dir(app);
  if (!directory) return directory.take_error();
  return inspect_settings_cache_dir(directory.value());
}

Result<SettingsCacheState> set_settings_cache_path(shell::App& app, const std::string& folder) {
  // Checked before anything is made: a relative folder would move with the working directory, and a
  // name that is not text cannot be remembered as it is.
  if (!fs::path(folder).is_absolute()) return fail("The cache folder must be an absolute path: " + folder);
  const fs::path directory = chosen_cache_dir(fs::path(folder));
  if (path_text(directory) != directory.native()) {
    return fail("The cache folder name is not valid UTF-8: " + path_text(directory));
  }
  if (auto marked = ensure_cache_dir_marker(directory); !marked) return marked.take_error();
  if (auto written = write_settings_cache_config(app, directory); !written) return written.take_error();
  return inspect_settings_cache_dir(directory);
}

Result<SettingsCacheState> clear_settings_cache(shell::App& app) {
  const auto directory = ensure_settings_cache_dir(app);
  if (!directory) return directory.take_error();
  // Only a folder named like the cache and marked as one is emptied. The marker is put only in a
  // folder the app made, an empty one or the default, so a configuration naming any other folder
  // (a home folder, say) is refused here before anything is touched.
  if (chosen_cache_dir(directory.value()) != directory.value() || !has_cache_dir_marker(directory.value())) {
    return fail("Refusing to clear " + path_text(directory.value()) +
                ": it is not a Quorvel cache directory (no " + std::string(kMarkerFileName) +
                " marker of its own); nothing was deleted.");
  }

  std::error_code error;
  fs::directory_iterator entries(directory.value(), error);
  if (error) return fail("failed to list " + directory.value().string() + ": " + error.message());
  // Collected first: removing while iterating leaves the listing unspecified.
  std::vector<fs::path> contents;
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) break;
    if (entries->path().filename() != kMarkerFileName) contents.push_back(entries->path());
  }
  if (error) return fail("failed to list " + directory.value().string() + ": " + error.message());
  for (const fs::path& entry : contents) {
    if (auto removed = remove_entry(entry); !removed) return removed.take_error();
  }
  return inspect_settings_cache_dir(directory.value());
}

void register_commands(CommandDispatcher& dispatcher) {
  dispatcher.add("get_settings_cache_state", CommandKind::Sync,
                 [](const CommandContext& context) { return as_json(get_settings_cache_state(context.app)); });
  dispatcher.add<std::string>(
      "set_settings_cache_path", CommandKind::Sync, [](const Arguments& arguments) { return arguments.text("path"); },
      [](const CommandContext& context, std::string folder) {
        return as_json(set_settings_cache_path(context.app, folder));
      });
  dispatcher.add("clear_settings_cache", CommandKind::Sync,
                 [](const CommandContext& context) { return as_json(clear_settings_cache(context.app)); });
}

}  // namespace quorvel::commands::settings_cache
