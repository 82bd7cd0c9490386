#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <vector>

#include "shell/desktop.h"

namespace quorvel::shell::qt {

// System-wide shortcuts as passive key grabs on the X11 root window. Other platforms (Wayland,
// offscreen, macOS) cannot grab here and answer a clear error.
class X11KeyGrabber : public KeyGrabber, public QAbstractNativeEventFilter {
 public:
  X11KeyGrabber();
  ~X11KeyGrabber() override;

  Result<void> grab(const KeyCombination& keys, std::function<void()> on_pressed) override;
  void release(const KeyCombination& keys) override;

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 private:
  struct Grab {
    KeyCombination keys;
    uint8_t keycode;
    uint16_t modifiers;
    std::function<void()> on_pressed;
  };

  Result<void> grab_on_main_thread(const KeyCombination& keys, std::function<void()> on_pressed);
  void release_on_main_thread(const KeyCombination& keys);

  std::vector<Grab> m_grabs;
  bool m_filter_installed = false;
};

}  // namespace quorvel::shell::qt
