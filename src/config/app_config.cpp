/*
 * Builds the fixed application configuration: a definition for the main window and a permission
 * table that grants shell facilities according to the window's label.
 */
#include "config/app_config.h"

namespace quorvel::config {

bool PermissionTable::is_granted(std::string_view window_label, Facility facility) const {
  // Any label other than the main, today and reminder windows is refused every facility.
  const bool app_window =
      window_label == kMainWindowLabel || window_label == kTodayWindowLabel || window_label == kReminderWindowLabel;
  if (!app_window) return false;
  // Global shortcuts are held back from the today and reminder windows, and every other facility
  // is granted to all three.
  if (facility == Facility::GlobalShortcut) return window_label == kMainWindowLabel;
  return true;
}

AppConfig built_in_app_config() {
  shell::WindowDefinition main;
  main.label = std::string(kMainWindowLabel);
  main.title = std::string(kProductName);
  main.page = "index.html";
  main.width = 1200;
  main.height = 800;
  // Because the minimum size equals the size and resizing is off, the window stays at 1200 by 800.
  main.min_width = 1200;
  main.min_height = 800;
  main.resizable = false;
  main.maximizable = false;
  main.minimizable = true;
  main.closable = true;
  main.decorations = false;
  main.transparent = true;
  main.shadow = false;
  main.visible = true;
  main.focused = true;
  main.focusable = true;
  main.always_on_top = false;
  return AppConfig{main, PermissionTable{}};
}

}  // namespace quorvel::config
