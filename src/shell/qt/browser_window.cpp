/*
 * Turns a web view's window events into WindowEvents for the handler. Close requests, from the
 * close button or from the page's window.close(), ask the handler, which may set close_prevented
 * to keep the window open. Moves report the frame position in physical pixels, and activation
 * changes report focus gained or lost.
 */
#include "shell/qt/browser_window.h"

#include <QCloseEvent>
#include <QMoveEvent>
#include <QScreen>
#include <QWindow>

#include <cmath>

#include "shell/qt/guarded_page.h"

namespace quorvel::shell::qt {

BrowserWindow::BrowserWindow(GuardedPage* page, EventSink on_event) : m_on_event(std::move(on_event)) {
  setPage(page);
  // A close request made by the page itself (window.close()) is treated like the close button.
  connect(page, &QWebEnginePage::windowCloseRequested, this, [this] {
    WindowEvent event{WindowEventKind::CloseRequested};
    m_on_event(event);
    if (!event.close_prevented) QWidget::close();
  });
}

double BrowserWindow::scale_factor() const {
  const QScreen* current = screen();
  // Without a screen, logical and physical pixels are taken as equal.
  return current != nullptr ? current->devicePixelRatio() : 1.0;
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
  WindowEvent window_event{WindowEventKind::CloseRequested};
  m_on_event(window_event);
  if (window_event.close_prevented) {
    event->ignore();
  } else {
    event->accept();
  }
}

void BrowserWindow::moveEvent(QMoveEvent* event) {
  QWebEngineView::moveEvent(event);
  const double scale = scale_factor();
  WindowEvent window_event{WindowEventKind::Moved};
  // The logical frame position times the screen's scale, rounded; for example, x 100 at scale 1.5
  // gives 150.
  window_event.position = PhysicalPosition{static_cast<int32_t>(std::lround(frameGeometry().x() * scale)),
                                           static_cast<int32_t>(std::lround(frameGeometry().y() * scale))};
  m_on_event(window_event);
}

void BrowserWindow::changeEvent(QEvent* event) {
  QWebEngineView::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  WindowEvent window_event{isActiveWindow() ? WindowEventKind::Focused : WindowEventKind::FocusLost};
  m_on_event(window_event);
}

}  // namespace quorvel::shell::qt
