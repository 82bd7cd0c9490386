#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "helpers/result.h"

namespace quorvel::helpers::logging {

// Log targets: the module that wrote a record.
inline constexpr std::string_view kLibTarget = "quorvel_tandrel_lib";
inline constexpr std::string_view kWindowTarget = "quorvel_tandrel_lib::commands::window";
inline constexpr std::string_view kReminderTarget = "quorvel_tandrel_lib::commands::reminder";
inline constexpr std::string_view kUpdaterTarget = "quorvel_tandrel_lib::commands::updater";
inline constexpr std::string_view kTrayTarget = "quorvel_tandrel_lib::commands::tray";
inline constexpr std::string_view kStarterTarget = "quorvel_tandrel_lib::commands::starter";
inline constexpr std::string_view kAppTarget = "quorvel_tandrel_lib::commands::app";

enum class Level { Debug, Info, Warning, Error };

struct LogSettings {
  std::string file_name = "quorvel.log";
  std::size_t max_file_bytes = 2'000'000;
  // Rotated files kept beside the current one; older ones are deleted.
  std::size_t max_rotated_files = 5;
  Level minimum_level = Level::Info;
};

// Directs every record to one rotating file in `directory` (created when missing); nothing else
// receives records. Before this call, records are dropped.
Result<void> init_log_file(const std::filesystem::path& directory, const LogSettings& settings = {});

bool enabled(Level level);
void write(Level level, std::string_view target, std::string_view message);
inline void debug(std::string_view target, std::string_view message) { write(Level::Debug, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warning, target, message); }
inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }

// Writes what is buffered to the file.
void flush();
// Detaches the file (tests start each case afresh).
void shutdown();

}  // namespace quorvel::helpers::logging
