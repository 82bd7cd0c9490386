#pragma once

// The shell interface: everything the commands and services know of the desktop shell. The Qt
// implementation lives in shell/qt; tests use a fake with scripted monitors and windows.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "helpers/result.h"
#include "shell/desktop.h"
#include "shell/http_client.h"
#include "shell/state_registry.h"

namespace quorvel::shell {

using Json = nlohmann::ordered_json;

// Physical pixels, as the platform reports them.
struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1.0;
};

// What a window is built from. Sizes are logical pixels.
struct WindowDefinition {
  std::string label;
  std::string title;
  std::string page = "index.html";
  double width = 800;
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<PhysicalPosition> position;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool transparent = false;
  bool shadow = true;
  bool visible = true;
  bool focused = true;
  bool focusable = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  // Script run in the page's main frame before any of its own scripts (page globals).
  std::string initialization_script;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;
  virtual Result<PhysicalPosition> outer_position() const = 0;
  virtual Result<PhysicalSize> outer_size() const = 0;
  virtual Result<std::optional<Monitor>> current_monitor() const = 0;
  virtual Result<bool> is_visible() const = 0;
  virtual Result<bool> is_maximized() const = 0;
  // Whether the window has the keyboard focus.
  virtual Result<bool> is_focused() const = 0;

  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> minimize() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> maximize() = 0;
  virtual Result<void> unmaximize() = 0;
  virtual Result<void> set_focus() = 0;
  virtual Result<void> set_title(const std::string& title) = 0;
  virtual Result<void> set_position(PhysicalPosition position) = 0;
  virtual Result<void> set_size(PhysicalSize size) = 0;
  virtual Result<void> set_always_on_top(bool on_top) = 0;
  virtual Result<void> set_skip_taskbar(bool skip) = 0;
  virtual Result<void> start_dragging() = 0;
};

enum class WindowEventKind { CloseRequested, Focused, FocusLost, Moved, Other };

struct WindowEvent {
  explicit WindowEvent(WindowEventKind event_kind, PhysicalPosition moved_to = {})
      : kind(event_kind), position(moved_to) {}

  WindowEventKind kind;
  PhysicalPosition position;  // for Moved
  bool close_prevented = false;

  void prevent_close() { close_prevented = true; }
};

class App {
 public:
  virtual ~App() = default;

  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  virtual Result<std::shared_ptr<Window>> create_window(const WindowDefinition& definition) = 0;
  virtual std::vector<Monitor> monitors() = 0;
  virtual std::optional<Monitor> primary_monitor() = 0;

  // Events to the pages: to every window, or to the window with one label.
  virtual Result<void> emit(std::string_view event, const Json& payload) = 0;
  virtual Result<void> emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;

  // Queues work for the event-loop thread; fails when the loop has gone.
  virtual Result<void> run_on_main_thread(std::function<void()> task) = 0;
  // Runs work on the async runner, off the main thread.
  virtual void spawn_async(std::function<void()> task) = 0;
  // Ends the event loop; the process exits with `code`.
  virtual void exit(int code) = 0;
  // Ends the event loop and starts the program again in its place (the installed current version
  // when there is one).
  virtual void restart() = 0;

  virtual Result<std::filesystem::path> local_data_dir() const = 0;
  virtual Result<std::filesystem::path> cache_dir() const = 0;
  virtual Result<std::filesystem::path> log_dir() const = 0;
  virtual std::optional<std::filesystem::path> executable_dir() const = 0;

  // Requests leaving from the native side; nothing when the shell has no network stack.
  virtual HttpClient* http_client() { return nullptr; }

  // Desktop facilities (shell/desktop.h); nothing when the shell has none.
  virtual Tray* tray() { return nullptr; }
  virtual Autostart* autostart() { return nullptr; }
  virtual KeyGrabber* key_grabber() { return nullptr; }
  virtual Dialogs* dialogs() { return nullptr; }
  virtual Opener* opener() { return nullptr; }
  virtual DeepLinks* deep_links() { return nullptr; }

  // Managed state objects, owned by the shell for the life of the process.
  StateRegistry& states() { return m_states; }

 private:
  StateRegistry m_states;
};

}  // namespace quorvel::shell
