#pragma once

#include <QWebEngineView>

#include <functional>

#include "shell/shell.h"

namespace quorvel::shell::qt {

class GuardedPage;

// The top-level widget of one window: a web view on a guarded page, reporting its close
// requests, focus changes and moves to the window-event handler.
class BrowserWindow : public QWebEngineView {
  Q_OBJECT

 public:
  using EventSink = std::function<void(WindowEvent&)>;

  BrowserWindow(GuardedPage* page, EventSink on_event);

  // Physical pixels per logical pixel on this window's screen.
  double scale_factor() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  EventSink m_on_event;
};

}  // namespace quorvel::shell::qt
