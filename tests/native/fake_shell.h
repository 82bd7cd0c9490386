#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "fake_desktop.h"
#include "shell/shell.h"

namespace quorvel::testing {

// A window whose operations are recorded and whose answers are scripted.
class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(std::string label) : m_label(std::move(label)) {}

  std::string label() const override { return m_label; }
  Result<shell::PhysicalPosition> outer_position() const override { return query("outer_position", position); }
  Result<shell::PhysicalSize> outer_size() const override { return query("outer_size", size); }
  Result<std::optional<shell::Monitor>> current_monitor() const override { return query("current_monitor", monitor); }
  Result<bool> is_visible() const override { return query("is_visible", visible); }
  Result<bool> is_maximized() const override { return query("is_maximized", maximized); }
  Result<bool> is_focused() const override { return query("is_focused", focused); }

  Result<void> show() override { return record("show", [this] { visible = true; }); }
  Result<void> hide() override { return record("hide", [this] { visible = false; }); }
  Result<void> minimize() override { return record("minimize", [this] { minimized = true; }); }
  Result<void> unminimize() override { return record("unminimize", [this] { minimized = false; }); }
  Result<void> maximize() override { return record("maximize", [this] { maximized = true; }); }
  Result<void> unmaximize() override { return record("unmaximize", [this] { maximized = false; }); }
  Result<void> set_focus() override { return record("set_focus", [] {}); }
  Result<void> set_title(const std::string& value) override {
    return record("set_title", [this, value] { title = value; });
  }
  Result<void> set_position(shell::PhysicalPosition value) override {
    return record("set_position", [this, value] { position = value; });
  }
  Result<void> set_size(shell::PhysicalSize value) override {
    return record("set_size", [this, value] { size = value; });
  }
  Result<void> set_always_on_top(bool value) override {
    return record("set_always_on_top", [this, value] { always_on_top = value; });
  }
  Result<void> set_skip_taskbar(bool value) override {
    return record("set_skip_taskbar", [this, value] { skip_taskbar = value; });
  }
  Result<void> start_dragging() override { return record("start_dragging", [] {}); }

  // Makes the named operation or query fail with `message` from now on.
  void fail_operation(const std::string& operation, const std::string& message) { failures[operation] = message; }

  std::vector<std::string> operations;
  std::map<std::string, std::string> failures;
  shell::PhysicalPosition position;
  shell::PhysicalSize size{800, 600};
  std::optional<shell::Monitor> monitor;
  std::string title;
  bool visible = true;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool always_on_top = false;
  bool skip_taskbar = false;

 private:
  // Queries are answered from the fields and not recorded as operations.
  template <class Value>
  Result<Value> query(const std::string& name, const Value& value) const {
    if (const auto found = failures.find(name); found != failures.end()) return fail(found->second);
    return value;
  }

  template <class Change>
  Result<void> record(const std::string& operation, Change change) {
    operations.push_back(operation);
    if (const auto found = failures.find(operation); found != failures.end()) return fail(found->second);
    change();
    return {};
  }

  std::string m_label;
};

struct EmittedEvent {
  std::optional<std::string> label;  // nothing when sent to all windows
  std::string event;
  shell::Json payload;
};

// An application whose main thread is a queue the test drains and whose async runner runs tasks
// inline, unless told to queue them too.
class FakeApp : public shell::App {
 public:
  FakeApp();

  std::shared_ptr<shell::Window> window(std::string_view label) override;
  Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowDefinition& definition) override;
  std::vector<shell::Monitor> monitors() override { return monitor_list; }
  std::optional<shell::Monitor> primary_monitor() override;
  Result<void> emit(std::string_view event, const shell::Json& payload) override;
  Result<void> emit_to(std::string_view label, std::string_view event, const shell::Json& payload) override;
  Result<void> run_on_main_thread(std::function<void()> task) override;
  void spawn_async(std::function<void()> task) override;
  void exit(int code) override { exit_code = code; }
  void restart() override { ++restarts; }
  Result<std::filesystem::path> local_data_dir() const override { return data_dir; }
  Result<std::filesystem::path> cache_dir() const override { return data_dir / "cache"; }
  Result<std::filesystem::path> log_dir() const override { return data_dir / "logs"; }
  std::optional<std::filesystem::path> executable_dir() const override { return executable_folder; }
  shell::HttpClient* http_client() override { return http; }

  shell::Tray* tray() override { return &desktop.tray; }
  shell::Autostart* autostart() override { return &desktop.autostart; }
  shell::KeyGrabber* key_grabber() override { return &desktop.key_grabber; }
  shell::Dialogs* dialogs() override { return &desktop.dialogs; }
  shell::Opener* opener() override { return &desktop.opener; }
  shell::DeepLinks* deep_links() override { return &desktop.deep_links; }

  std::shared_ptr<FakeWindow> add_window(const std::string& label);
  std::shared_ptr<FakeWindow> fake_window(const std::string& label);
  // Runs every queued main-thread task, including tasks queued while running; answers the count.
  std::size_t drain_main_thread();
  std::size_t run_async_tasks();

  std::filesystem::path data_dir;
  std::optional<std::filesystem::path> executable_folder;
  shell::HttpClient* http = nullptr;
  std::vector<shell::Monitor> monitor_list;
  std::vector<shell::WindowDefinition> created_windows;
  std::vector<EmittedEvent> events;
  // When set, every emit fails with this text and sends nothing.
  std::optional<std::string> emit_failure;
  FakeDesktop desktop;
  std::optional<int> exit_code;
  int restarts = 0;
  bool main_thread_available = true;
  bool queue_async_tasks = false;

 private:
  std::mutex m_mutex;
  std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> m_windows;
  std::deque<std::function<void()>> m_main_thread_tasks;
  std::deque<std::function<void()>> m_async_tasks;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  // A fresh folder that stays until the test process ends (for state that threads keep using).
  static std::filesystem::path lasting();
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Sets an environment variable for the life of the object, restoring the old value after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, std::optional<std::string> value);
  ~ScopedEnvironment();

 private:
  std::string m_name;
  std::optional<std::string> m_previous;
};

}  // namespace quorvel::testing
