#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace quorvel::config {

inline constexpr std::string_view kProductName = "Quorvel";
inline constexpr std::string_view kVersion = "0.3.1";
inline constexpr std::string_view kIdentifier = "com.orvan.quorvel.tandrel";
inline constexpr std::string_view kDescription =
    "Quorvel 是一个 AI 任务工作台，把自然语言、临时想法和项目压力整理成清楚的任务、顺序和下一步行动。";
inline constexpr std::string_view kDeepLinkScheme = "quorvel";
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kTodayWindowLabel = "today-floating";
inline constexpr std::string_view kReminderWindowLabel = "task-reminder";
// Pages are served on this scheme and host, so that every window shares one origin.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";
// Development builds load the Vite server instead of the embedded pages.
inline constexpr std::string_view kDevelopmentPageOrigin = "http://127.0.0.1:1420";

// Shell facilities the pages may use, granted per window.
enum class Facility {
  Core,
  Http,
  Dialog,
  Opener,
  Process,
  Updater,
  DeepLink,
  Autostart,
  GlobalShortcut,
};

struct PermissionTable {
  bool is_granted(std::string_view window_label, Facility facility) const;
};

struct AppConfig {
  shell::WindowDefinition main_window;
  PermissionTable permissions;
};

// The built-in configuration: the main window definition and the permission grants.
AppConfig built_in_app_config();

}  // namespace quorvel::config
