#pragma once

// Desktop facilities of the shell besides windows: the tray, start at login, system-wide
// shortcuts, the directory chooser, the opener and deep links. A shell may lack any of them; the
// application handle then answers nothing for it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "helpers/result.h"

namespace quorvel::shell {

// Pixels as RGBA, row by row, four bytes each.
struct Image {
  std::vector<uint8_t> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
};

struct TrayMenuEntry {
  enum class Kind { Item, Separator };
  Kind kind = Kind::Item;
  std::string id;
  std::string label;
  bool enabled = true;
};

enum class MouseButton { Left, Right, Middle };
enum class MouseButtonState { Up, Down };
enum class TrayIconEventKind { Click, DoubleClick, Enter, Move, Leave };

struct TrayIconEvent {
  TrayIconEventKind kind = TrayIconEventKind::Click;
  MouseButton button = MouseButton::Left;
  MouseButtonState button_state = MouseButtonState::Up;
};

struct TrayDefinition {
  std::string id;
  std::string tooltip;
  std::vector<TrayMenuEntry> menu;
  bool menu_on_left_click = true;
  std::optional<Image> icon;
  // Both run on the main thread.
  std::function<void(const std::string& item_id)> on_menu_event;
  std::function<void(const TrayIconEvent& event)> on_tray_icon_event;
};

class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual std::string id() const = 0;
};

class Tray {
 public:
  virtual ~Tray() = default;
  // The application's default window icon (from the bundle icons), when it has one.
  virtual std::optional<Image> default_window_icon() const = 0;
  // Builds the icon with its menu on the main thread; the shell keeps it until the process ends.
  virtual Result<std::shared_ptr<TrayIcon>> create_tray(const TrayDefinition& definition) = 0;
};

// Start at login for the current user.
class Autostart {
 public:
  virtual ~Autostart() = default;
  virtual Result<void> enable() = 0;
  virtual Result<void> disable() = 0;
  virtual Result<bool> is_enabled() = 0;
};

// A key with modifiers, as pressed anywhere on the desktop.
struct KeyCombination {
  enum Modifier : uint8_t { Shift = 1, Control = 2, Alt = 4, Super = 8 };
  uint8_t modifiers = 0;
  // The physical key by its web key-code name: "KeyA", "Digit1", "Space", "F5", "ArrowUp", ...
  std::string key;
  bool operator==(const KeyCombination&) const = default;
};

class KeyGrabber {
 public:
  virtual ~KeyGrabber() = default;
  // Takes the combination system-wide; `on_pressed` runs on the main thread at every press.
  // Fails when the platform cannot grab keys or another program holds the combination.
  virtual Result<void> grab(const KeyCombination& keys, std::function<void()> on_pressed) = 0;
  virtual void release(const KeyCombination& keys) = 0;
};

struct DirectoryDialogOptions {
  std::string title;
  std::optional<std::filesystem::path> start;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Waits for the user's choice; nothing when cancelled. Never called on the main thread, which
  // runs the dialog meanwhile.
  virtual Result<std::optional<std::filesystem::path>> choose_directory(const DirectoryDialogOptions& options) = 0;
};

class Opener {
 public:
  virtual ~Opener() = default;
  // Hands the URL to the system's handler for its scheme (the browser, the mail program).
  virtual Result<void> open_url(const std::string& url) = 0;
  // Shows the folder holding `path` in the file manager.
  virtual Result<void> reveal_item_in_dir(const std::filesystem::path& path) = 0;
};

class DeepLinks {
 public:
  virtual ~DeepLinks() = default;
  // The application's links ("quorvel:...") of the latest launch that carried any.
  virtual std::vector<std::string> current() const = 0;
};

}  // namespace quorvel::shell
