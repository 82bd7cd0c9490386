#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <memory>
#include <mutex>
#include <vector>

#include "shell/desktop.h"

namespace quorvel::shell::qt {

class QtTrayIcon : public TrayIcon {
 public:
  QtTrayIcon(std::string id, std::unique_ptr<QMenu> menu, std::unique_ptr<QSystemTrayIcon> icon)
      : m_id(std::move(id)), m_menu(std::move(menu)), m_icon(std::move(icon)) {}
  std::string id() const override { return m_id; }

 private:
  std::string m_id;
  std::unique_ptr<QMenu> m_menu;
  std::unique_ptr<QSystemTrayIcon> m_icon;
};

// Tray icons as QSystemTrayIcon: on X11 an icon docked in the desktop's tray host. Qt opens the
// context menu on the secondary click and reports a primary click as a whole (Trigger).
class QtTray : public Tray {
 public:
  std::optional<Image> default_window_icon() const override;
  Result<std::shared_ptr<TrayIcon>> create_tray(const TrayDefinition& definition) override;

 private:
  Result<std::shared_ptr<TrayIcon>> create_on_main_thread(const TrayDefinition& definition);

  std::mutex m_mutex;
  std::vector<std::shared_ptr<TrayIcon>> m_icons;  // kept until the process ends
};

// Sets the application's window icon from the bundle icons.
void install_bundle_icons();

}  // namespace quorvel::shell::qt
