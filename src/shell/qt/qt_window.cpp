#include "shell/qt/qt_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include "shell/qt/bridge.h"
#include "shell/qt/main_thread.h"

namespace quorvel::shell::qt {
namespace {

int32_t to_physical(int logical, double scale) { return static_cast<int32_t>(std::lround(logical * scale)); }
uint32_t to_physical_length(int logical, double scale) {
  return static_cast<uint32_t>(std::lround(std::max(logical, 0) * scale));
}
int to_logical(int64_t physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

}  // namespace

Monitor describe_screen(const QScreen* screen) {
  const double scale = screen->devicePixelRatio();
  const QRect bounds = screen->geometry();
  const QRect work_area = screen->availableGeometry();
  return Monitor{screen->name().toStdString(),
                 PhysicalPosition{to_physical(bounds.x(), scale), to_physical(bounds.y(), scale)},
                 PhysicalSize{to_physical_length(bounds.width(), scale), to_physical_length(bounds.height(), scale)},
                 PhysicalPosition{to_physical(work_area.x(), scale), to_physical(work_area.y(), scale)},
                 PhysicalSize{to_physical_length(work_area.width(), scale),
                              to_physical_length(work_area.height(), scale)},
                 scale};
}

QtWindow::QtWindow(std::string label, BrowserWindow* widget, Bridge* bridge)
    : m_label(std::move(label)), m_widget(widget), m_bridge(bridge) {}

template <class Work>
auto QtWindow::with_widget(Work work) const -> decltype(work(static_cast<BrowserWindow*>(nullptr))) {
  using Answer = decltype(work(static_cast<BrowserWindow*>(nullptr)));
  return call_on_main_thread([this, &work]() -> Answer {
    if (!m_widget) return fail("window " + m_label + " no longer exists");
    return work(m_widget.data());
  });
}

Result<PhysicalPosition> QtWindow::outer_position() const {
  return with_widget([](BrowserWindow* widget) -> Result<PhysicalPosition> {
    const double scale = widget->scale_factor();
    const QRect frame = widget->frameGeometry();
    return PhysicalPosition{to_physical(frame.x(), scale), to_physical(frame.y(), scale)};
  });
}

Result<PhysicalSize> QtWindow::outer_size() const {
  return with_widget([](BrowserWindow* widget) -> Result<PhysicalSize> {
    const double scale = widget->scale_factor();
    const QRect frame = widget->frameGeometry();
    return PhysicalSize{to_physical_length(frame.width(), scale), to_physical_length(frame.height(), scale)};
  });
}

Result<std::optional<Monitor>> QtWindow::current_monitor() const {
  return with_widget([](BrowserWindow* widget) -> Result<std::optional<Monitor>> {
    const QScreen* screen = widget->screen();
    if (screen == nullptr) return std::optional<Monitor>();
    return std::optional<Monitor>(describe_screen(screen));
  });
}

Result<bool> QtWindow::is_visible() const {
  return with_widget([](BrowserWindow* widget) -> Result<bool> { return widget->isVisible(); });
}

Result<bool> QtWindow::is_maximized() const {
  return with_widget([](BrowserWindow* widget) -> Result<bool> { return widget->isMaximized(); });
}

Result<void> QtWindow::show() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    widget->show();
    return {};
  });
}

Result<void> QtWindow::hide() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    widget->hide();
    return {};
  });
}

Result<void> QtWindow::minimize() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    widget->showMinimized();
    return {};
  });
}

Result<void> QtWindow::unminimize() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    if (widget->isMinimized()) widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    return {};
  });
}

Result<void> QtWindow::maximize() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    widget->showMaximized();
    return {};
  });
}

Result<void> QtWindow::unmaximize() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    widget->showNormal();
    return {};
  });
}

Result<void> QtWindow::set_focus() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    widget->raise();
    widget->activateWindow();
    widget->setFocus(Qt::ActiveWindowFocusReason);
    return {};
  });
}

Result<void> QtWindow::set_title(const std::string& title) {
  return with_widget([&title](BrowserWindow* widget) -> Result<void> {
    widget->setWindowTitle(QString::fromStdString(title));
    return {};
  });
}

Result<void> QtWindow::set_position(PhysicalPosition position) {
  return with_widget([position](BrowserWindow* widget) -> Result<void> {
    const double scale = widget->scale_factor();
    widget->move(to_logical(position.x, scale), to_logical(position.y, scale));
    return {};
  });
}

Result<void> QtWindow::set_size(PhysicalSize size) {
  return with_widget([size](BrowserWindow* widget) -> Result<void> {
    const double scale = widget->scale_factor();
    widget->resize(to_logical(size.width, scale), to_logical(size.height, scale));
    return {};
  });
}

Result<void> QtWindow::set_always_on_top(bool on_top) {
  return with_widget([on_top](BrowserWindow* widget) -> Result<void> {
    const bool visible = widget->isVisible();
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    // Changing window flags hides a visible window.
    if (visible) widget->show();
    return {};
  });
}

Result<void> QtWindow::set_skip_taskbar(bool) {
  return fail("skip-taskbar is not supported on this platform yet");
}

Result<void> QtWindow::start_dragging() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    QWindow* handle = widget->windowHandle();
    if (handle == nullptr || !handle->startSystemMove()) return fail("window dragging is not available");
    return {};
  });
}

}  // namespace quorvel::shell::qt
