/*
 * Implements shell windows over BrowserWindow widgets and converts between Qt's logical
 * coordinates and physical pixels. Each QtWindow operation passes through with_widget, which runs
 * the work on the main thread. Once the QPointer to the widget has been cleared, with_widget fails
 * with a message that names the window. Positions and sizes are multiplied by the widget's scale
 * factor on the way out and divided by it on the way in, rounding to the nearest pixel. On X11 the
 * skip-taskbar state is set through XCB, either in the window's own property or by a message to
 * the root window.
 */
#include "shell/qt/qt_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include "shell/qt/bridge.h"
#include "shell/qt/main_thread.h"

namespace quorvel::shell::qt {
namespace {

// Rounds to the nearest pixel: logical 101 at scale 1.5 is 151.5, which becomes 152.
int32_t to_physical(int logical, double scale) { return static_cast<int32_t>(std::lround(logical * scale)); }
// A negative length is clamped to 0 before scaling, so the unsigned result never wraps.
uint32_t to_physical_length(int logical, double scale) {
  return static_cast<uint32_t>(std::lround(std::max(logical, 0) * scale));
}
// The inverse of to_physical: physical 152 at scale 1.5 is 101.33, which becomes 101.
int to_logical(int64_t physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

#if QT_CONFIG(xcb)
// Passing 0 for only_if_exists creates the atom when the server lacks it. A failed reply yields
// XCB_ATOM_NONE, and the reply is released with free as XCB requires.
xcb_atom_t intern_atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// Qt::Tool does not keep a window out of the task bar on X11; the window manager reads the EWMH
// state _NET_WM_STATE_SKIP_TASKBAR. A hidden window carries it in its own property, which Qt keeps
// when it maps the window; a shown one asks the window manager through the root window.
Result<void> set_x11_skip_taskbar(QWidget* widget, bool skip) {
  // The X11 native interface is null when the application does not run on xcb, and the function
  // then fails instead of sending anything.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
  if (connection == nullptr) return fail("skip-taskbar: no X11 connection");
  const auto window = static_cast<xcb_window_t>(widget->winId());
  const xcb_atom_t state = intern_atom(connection, "_NET_WM_STATE");
  const xcb_atom_t skip_taskbar = intern_atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
  if (state == XCB_ATOM_NONE || skip_taskbar == XCB_ATOM_NONE) return fail("skip-taskbar: X11 atoms unavailable");

  // This follows the EWMH _NET_WM_STATE request: data32[0] is the action (add or remove),
  // data32[1] is the state atom, and data32[3] marks the source as a normal application. The
  // request goes to the root window with the substructure masks so the window manager receives it.
  if (widget->isVisible()) {
    constexpr uint32_t kRemove = 0, kAdd = 1, kNormalApplication = 1;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = state;
    message.data.data32[0] = skip ? kAdd : kRemove;
    message.data.data32[1] = skip_taskbar;
    message.data.data32[3] = kNormalApplication;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
  } else {
    // Up to 1024 atoms of the current state are read. The skip atom is erased first so that adding
    // it never duplicates it. When the read fails or has the wrong type, the property is replaced
    // by the skip atom alone, or by an empty list.
    std::vector<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 1024);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
      if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(values, values + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
      }
      std::free(reply);
    }
    std::erase(atoms, skip_taskbar);
    if (skip) atoms.push_back(skip_taskbar);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
  }
  // Without the flush, the request could stay in XCB's buffer until some later Qt traffic sends
  // it.
  xcb_flush(connection);
  return {};
}
#endif

}  // namespace

// Both rectangles come from logical screen geometry scaled by devicePixelRatio: a 1920x1080 screen
// at ratio 2.0 is described as 3840x2160.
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

// Answer is whatever the work returns, so it must also be constructible from fail(...). The work
// is captured by reference into the lambda that runs on the main thread.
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
    // frameGeometry includes the window manager's frame, which is why this is the outer position
    // and not the client area.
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
    // A window without a screen yields an empty optional rather than an error.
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

Result<bool> QtWindow::is_focused() const {
  return with_widget([](BrowserWindow* widget) -> Result<bool> { return widget->isActiveWindow(); });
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
    // Only the minimized bit is cleared, so a window that was maximized before it was minimized
    // comes back maximized; a window that is not minimized is left alone.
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
    // The window is raised and activated before it takes keyboard focus, so focus lands in a
    // window that is already in front.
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
    // Uses the widget's current scale factor: physical (300, 150) at scale 1.5 moves the widget to
    // logical (200, 100).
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
    // Changing window flags hides a visible window, so an unchanged flag is left alone: the today
    // window asks for it on every placement and must not flicker.
    if (widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on_top) return {};
    // Visibility is read before the flag changes, because setting a window flag hides the widget;
    // it is then shown again.
    const bool visible = widget->isVisible();
    widget->setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    if (visible) widget->show();
    return {};
  });
}

Result<void> QtWindow::set_skip_taskbar(bool skip) {
  return with_widget([skip](BrowserWindow* widget) -> Result<void> {
    // The path is chosen by the Qt platform plugin name; any name not listed here gets an error
    // that names it.
    const QString platform = QGuiApplication::platformName();
#if QT_CONFIG(xcb)
    if (platform == QLatin1String("xcb")) return set_x11_skip_taskbar(widget, skip);
#endif
    // These platforms list no single windows in a task bar: nothing to leave out.
    if (platform == QLatin1String("cocoa") || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal")) {
      return {};
    }
    return fail("skip-taskbar is not supported on the " + platform.toStdString() + " platform");
  });
}

Result<void> QtWindow::start_dragging() {
  return with_widget([](BrowserWindow* widget) -> Result<void> {
    QWindow* handle = widget->windowHandle();
    // A widget without a native window has no handle, and startSystemMove returns false where the
    // platform cannot move windows for the client; both cases fail.
    if (handle == nullptr || !handle->startSystemMove()) return fail("window dragging is not available");
    return {};
  });
}

}  // namespace quorvel::shell::qt
