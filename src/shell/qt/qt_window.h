#pragma once

#include <QPointer>

#include "shell/qt/browser_window.h"
#include "shell/shell.h"

namespace quorvel::shell::qt {

class Bridge;

// shell::Window over one BrowserWindow. Every operation runs on the main thread, whichever thread
// asks; once the widget is gone each operation fails instead of touching it.
class QtWindow : public Window {
 public:
  QtWindow(std::string label, BrowserWindow* widget, Bridge* bridge);

  std::string label() const override { return m_label; }
  Result<PhysicalPosition> outer_position() const override;
  Result<PhysicalSize> outer_size() const override;
  Result<std::optional<Monitor>> current_monitor() const override;
  Result<bool> is_visible() const override;
  Result<bool> is_maximized() const override;
  Result<bool> is_focused() const override;

  Result<void> show() override;
  Result<void> hide() override;
  Result<void> minimize() override;
  Result<void> unminimize() override;
  Result<void> maximize() override;
  Result<void> unmaximize() override;
  Result<void> set_focus() override;
  Result<void> set_title(const std::string& title) override;
  Result<void> set_position(PhysicalPosition position) override;
  Result<void> set_size(PhysicalSize size) override;
  Result<void> set_always_on_top(bool on_top) override;
  Result<void> set_skip_taskbar(bool skip) override;
  Result<void> start_dragging() override;

  // Main thread only.
  Bridge* bridge() const { return m_bridge; }
  BrowserWindow* widget() const { return m_widget; }

 private:
  template <class Work>
  auto with_widget(Work work) const -> decltype(work(static_cast<BrowserWindow*>(nullptr)));

  std::string m_label;
  QPointer<BrowserWindow> m_widget;
  QPointer<Bridge> m_bridge;
};

// The monitor facts of a screen in physical pixels.
Monitor describe_screen(const class QScreen* screen);

}  // namespace quorvel::shell::qt
