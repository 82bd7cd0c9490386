/*
 * Builds the system tray icon and routes its events. tray_definition assembles the icon, the menu
 * and two callbacks that capture the App by reference, so the App must outlive the tray. Menu and
 * icon clicks reach handle_menu_event and handle_tray_icon_event, which queue the window work onto
 * the main thread instead of doing it in the callback. Opening the settings takes two steps: show
 * the main window, then send its page an event.
 */
#include "commands/tray.h"

#include "commands/window/main_window.h"
#include "config/app_config.h"
#include "helpers/logging.h"

namespace quorvel::commands::tray {
namespace {

namespace logging = helpers::logging;

void open_settings(shell::App& app) {
  if (const auto shown = window::show_main_window(app); !shown) {
    logging::error(logging::kTrayTarget, "[window] show settings window failed: " + shown.error());
    return;
  }
  if (const auto sent = app.emit_to(config::kMainWindowLabel, kOpenSettingsEvent, nullptr); !sent) {
    logging::error(logging::kTrayTarget, "[window] emit open settings failed: " + sent.error());
  }
}

shell::TrayMenuEntry item(std::string_view id, std::string_view label) {
  return shell::TrayMenuEntry{shell::TrayMenuEntry::Kind::Item, std::string(id), std::string(label), true};
}

}  // namespace

shell::TrayDefinition tray_definition(shell::App& app) {
  shell::TrayDefinition definition;
  definition.id = std::string(kTrayId);
  definition.tooltip = std::string(kTrayTooltip);
  definition.menu = {item(kShowMainItem, "显示主窗口"), item(kOpenSettingsItem, "打开设置"),
                     shell::TrayMenuEntry{shell::TrayMenuEntry::Kind::Separator, {}, {}, true},
                     item(kQuitItem, "退出")};
  // With this off, a left click does not open the menu and arrives at handle_tray_icon_event
  // instead.
  definition.menu_on_left_click = false;
  // Without a tray service the icon stays unset; create_tray refuses that case before building.
  if (shell::Tray* tray = app.tray()) definition.icon = tray->default_window_icon();
  definition.on_menu_event = [&app](const std::string& item_id) { handle_menu_event(app, item_id); };
  definition.on_tray_icon_event = [&app](const shell::TrayIconEvent& event) { handle_tray_icon_event(app, event); };
  return definition;
}

Result<std::shared_ptr<shell::TrayIcon>> create_tray(shell::App& app) {
  shell::Tray* tray = app.tray();
  if (tray == nullptr) return fail("the shell has no tray");
  return tray->create_tray(tray_definition(app));
}

void handle_menu_event(shell::App& app, std::string_view item_id) {
  if (item_id == kShowMainItem) {
    if (const auto queued = window::show_main_window_on_main_thread(app); !queued) {
      logging::error(logging::kTrayTarget, "[tray] show main window failed: " + queued.error());
    }
  } else if (item_id == kOpenSettingsItem) {
    if (const auto queued = show_settings_window_on_main_thread(app); !queued) {
      logging::error(logging::kTrayTarget, "[tray] show settings window failed: " + queued.error());
    }
  } else if (item_id == kQuitItem) {
    // Quitting runs directly with exit code 0, without going through the main-thread queue.
    app.exit(0);
  }
}

void handle_tray_icon_event(shell::App& app, const shell::TrayIconEvent& event) {
  // Presses, moves and other buttons are filtered out, so a left click shows the window only on
  // its release.
  const bool left_click_released = event.kind == shell::TrayIconEventKind::Click &&
                                   event.button == shell::MouseButton::Left &&
                                   event.button_state == shell::MouseButtonState::Up;
  if (!left_click_released) return;
  if (const auto queued = window::show_main_window_on_main_thread(app); !queued) {
    logging::error(logging::kTrayTarget, "[tray] click show main window failed: " + queued.error());
  }
}

Result<void> show_settings_window_on_main_thread(shell::App& app) {
  return app.run_on_main_thread([&app] { open_settings(app); });
}

}  // namespace quorvel::commands::tray
