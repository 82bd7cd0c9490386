#pragma once

#include <memory>
#include <string_view>

#include "shell/shell.h"

namespace quorvel::commands::tray {

inline constexpr std::string_view kTrayId = "quorvel";
inline constexpr std::string_view kTrayTooltip = "Quorvel";
inline constexpr std::string_view kShowMainItem = "show-main";
inline constexpr std::string_view kOpenSettingsItem = "open-settings";
inline constexpr std::string_view kQuitItem = "quit";
// Tells the main window's page to switch to the settings.
inline constexpr std::string_view kOpenSettingsEvent = "quorvel:open-settings";

// The tray icon with the application's icon and its menu: "显示主窗口", "打开设置", a separator,
// "退出". A left click shows the main window; the menu opens on the secondary click.
shell::TrayDefinition tray_definition(shell::App& app);

// Builds the tray icon; a failure is fatal to start-up.
Result<std::shared_ptr<shell::TrayIcon>> create_tray(shell::App& app);

// What a menu item does; unknown ids do nothing.
void handle_menu_event(shell::App& app, std::string_view item_id);

// A released left click shows the main window; every other tray event is ignored.
void handle_tray_icon_event(shell::App& app, const shell::TrayIconEvent& event);

// Queues on the main thread: show the main window, then tell its page to open the settings.
Result<void> show_settings_window_on_main_thread(shell::App& app);

}  // namespace quorvel::commands::tray
