/*
 * Creates system tray icons and reads back the application's window icon, doing every Qt call on
 * the main thread through call_on_main_thread. create_tray moves to the main thread, where
 * create_on_main_thread validates the definition with check and builds a QMenu of actions and a
 * QSystemTrayIcon. It connects both to the definition's callbacks and hands ownership of the pair
 * to a QtTrayIcon, which QtTray also keeps in m_icons. install_bundle_icons sets the window icon
 * from resource images, and default_window_icon reads that icon back as packed RGBA bytes.
 */
#include "shell/qt/qt_tray.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <set>

#include "helpers/logging.h"
#include "shell/qt/main_thread.h"

namespace quorvel::shell::qt {
namespace {

namespace logging = helpers::logging;

// The stride is width * 4 bytes, so the buffer must hold width * height * 4 bytes, as check
// requires; a 16x16 icon has 64-byte lines and 1024 bytes in all.
QIcon icon_of(const Image& image) {
  QImage pixels(image.rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                static_cast<qsizetype>(image.width) * 4, QImage::Format_RGBA8888);
  // copy(): the QImage above only borrows the bytes.
  return QIcon(QPixmap::fromImage(pixels.copy()));
}

// Every event reports the button as released; Context, Unknown and any other reason become a right
// click.
TrayIconEvent event_of(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      return {TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Up};
    case QSystemTrayIcon::DoubleClick:
      return {TrayIconEventKind::DoubleClick, MouseButton::Left, MouseButtonState::Up};
    case QSystemTrayIcon::MiddleClick:
      return {TrayIconEventKind::Click, MouseButton::Middle, MouseButtonState::Up};
    case QSystemTrayIcon::Context:
    case QSystemTrayIcon::Unknown:
    default:
      return {TrayIconEventKind::Click, MouseButton::Right, MouseButtonState::Up};
  }
}

// Separators need no id, but every other entry needs one that no other entry in the same menu
// uses. An icon of width 32 and height 32 must carry exactly 4096 bytes; a zero width or height
// always fails.
Result<void> check(const TrayDefinition& definition) {
  if (definition.id.empty()) return fail("a tray icon needs an id");
  std::set<std::string> ids;
  for (const TrayMenuEntry& entry : definition.menu) {
    if (entry.kind == TrayMenuEntry::Kind::Separator) continue;
    if (entry.id.empty()) return fail("a tray menu item needs an id");
    if (!ids.insert(entry.id).second) return fail("tray menu item id " + entry.id + " is used twice");
  }
  if (definition.icon) {
    const Image& image = *definition.icon;
    if (image.width == 0 || image.height == 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
      return fail("the tray icon's pixels do not match its size");
    }
  }
  return {};
}

}  // namespace

void install_bundle_icons() {
  QIcon icon;
  // All three sizes go into one QIcon, so Qt can choose the closest size for each use.
  for (const char* file : {":/icons/32x32.png", ":/icons/128x128.png", ":/icons/128x128@2x.png"}) {
    icon.addFile(QString::fromLatin1(file));
  }
  QApplication::setWindowIcon(icon);
}

std::optional<Image> QtTray::default_window_icon() const {
  return call_on_main_thread([]() -> std::optional<Image> {
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    if (icon.isNull() || sizes.isEmpty()) return std::nullopt;
    // The largest size is chosen by area: of 32x32 and 128x128, it picks 128x128.
    QSize largest = sizes.front();
    for (const QSize& size : sizes) {
      if (size.width() * size.height() > largest.width() * largest.height()) largest = size;
    }
    const QImage pixels = icon.pixmap(largest).toImage().convertToFormat(QImage::Format_RGBA8888);
    if (pixels.isNull()) return std::nullopt;
    Image image;
    image.width = static_cast<uint32_t>(pixels.width());
    image.height = static_cast<uint32_t>(pixels.height());
    image.rgba.reserve(static_cast<std::size_t>(image.width) * image.height * 4);
    // Copying only width * 4 bytes of each scan line packs the rows tightly, whatever line stride
    // the QImage uses.
    for (int row = 0; row < pixels.height(); ++row) {
      const auto* line = pixels.constScanLine(row);
      image.rgba.insert(image.rgba.end(), line, line + static_cast<std::size_t>(image.width) * 4);
    }
    return image;
  });
}

Result<std::shared_ptr<TrayIcon>> QtTray::create_tray(const TrayDefinition& definition) {
  return call_on_main_thread([this, &definition] { return create_on_main_thread(definition); });
}

Result<std::shared_ptr<TrayIcon>> QtTray::create_on_main_thread(const TrayDefinition& definition) {
  if (auto valid = check(definition); !valid) return valid.take_error();

  // The menu is owned here until it moves into the QtTrayIcon, which keeps it alive as long as the
  // icon that shows it.
  auto menu = std::make_unique<QMenu>();
  for (const TrayMenuEntry& entry : definition.menu) {
    if (entry.kind == TrayMenuEntry::Kind::Separator) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(QString::fromStdString(entry.label));
    action->setEnabled(entry.enabled);
    // The lambda copies the handler and the id, so it does not depend on the definition. Using the
    // action as the context object ends the connection when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action, [handler = definition.on_menu_event, id = entry.id] {
      if (handler) handler(id);
    });
  }

  auto icon = std::make_unique<QSystemTrayIcon>();
  if (definition.icon) icon->setIcon(icon_of(*definition.icon));
  icon->setToolTip(QString::fromStdString(definition.tooltip));
  // Qt pops the context menu on the secondary click only; a primary click arrives as Trigger.
  icon->setContextMenu(menu.get());
  // With this option a primary click also pops the menu at the cursor; the event handler below
  // still receives that click.
  if (definition.menu_on_left_click) {
    QObject::connect(icon.get(), &QSystemTrayIcon::activated, menu.get(),
                     [menu = menu.get()](QSystemTrayIcon::ActivationReason reason) {
                       if (reason == QSystemTrayIcon::Trigger) menu->popup(QCursor::pos());
                     });
  }
  QObject::connect(icon.get(), &QSystemTrayIcon::activated, icon.get(),
                   [handler = definition.on_tray_icon_event](QSystemTrayIcon::ActivationReason reason) {
                     if (handler) handler(event_of(reason));
                   });
  if (!QSystemTrayIcon::isSystemTrayAvailable()) {
    // Not fatal: a desktop without a tray host still runs the app; Qt docks the icon as soon as
    // a host appears.
    logging::warn(logging::kTrayTarget, "[tray] no system tray is available; the icon shows once a tray host runs");
  }
  icon->show();

  // Keeping a copy in m_icons, under m_mutex because any thread may call create_tray, keeps the
  // icon shown even after the caller drops its pointer.
  auto tray = std::make_shared<QtTrayIcon>(definition.id, std::move(menu), std::move(icon));
  std::lock_guard lock(m_mutex);
  m_icons.push_back(tray);
  return std::shared_ptr<TrayIcon>(tray);
}

}  // namespace quorvel::shell::qt
