// One run of the native reminders as the application runs them, for the reliability run of
// scripts/soak: reads the state file from a data folder, syncs fifty to-dos due within the next
// minute (as the main page does at every start), runs the scheduler thread on the real clock, and
// appends the id of every occurrence handed to the reminder window to a log (written through before
// the hand-off returns), until it is killed or its time is up.
//
// Usage: quorvel_reminder_soak_child <data folder> <shown log> <first due time> <seconds to run>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "commands/reminder/scheduler_thread.h"
#include "commands/reminder/state_file.h"
#include "commands/reminder/sync_and_snooze.h"
#include "commands/window/aux_window_state.h"
#include "commands/window/reminder_window.h"
#include "shell/shell.h"

namespace {

using namespace quorvel;

constexpr int kTodoCount = 50;

// A window that does what it is asked and nothing more.
class SoakWindow : public shell::Window {
 public:
  std::string label() const override { return "task-reminder"; }
  Result<shell::PhysicalPosition> outer_position() const override { return shell::PhysicalPosition{}; }
  Result<shell::PhysicalSize> outer_size() const override { return shell::PhysicalSize{360, 520}; }
  Result<std::optional<shell::Monitor>> current_monitor() const override { return std::optional<shell::Monitor>(); }
  Result<bool> is_visible() const override { return true; }
  Result<bool> is_maximized() const override { return false; }
  Result<bool> is_focused() const override { return false; }
  Result<void> show() override { return {}; }
  Result<void> hide() override { return {}; }
  Result<void> minimize() override { return {}; }
  Result<void> unminimize() override { return {}; }
  Result<void> maximize() override { return {}; }
  Result<void> unmaximize() override { return {}; }
  Result<void> set_focus() override { return {}; }
  Result<void> set_title(const std::string&) override { return {}; }
  Result<void> set_position(shell::PhysicalPosition) override { return {}; }
  Result<void> set_size(shell::PhysicalSize) override { return {}; }
  Result<void> set_always_on_top(bool) override { return {}; }
  Result<void> set_skip_taskbar(bool) override { return {}; }
  Result<void> start_dragging() override { return {}; }
};

// The shell of one headless run: the batch event is the moment an occurrence reaches the user.
class SoakApp : public shell::App {
 public:
  SoakApp(std::filesystem::path data, const char* shown_log)
      : m_data(std::move(data)), m_shown(::open(shown_log, O_WRONLY | O_CREAT | O_APPEND, 0644)) {}

  std::shared_ptr<shell::Window> window(std::string_view label) override {
    return label == "task-reminder" ? m_window : nullptr;
  }
  Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowDefinition&) override {
    m_window = std::make_shared<SoakWindow>();
    return std::shared_ptr<shell::Window>(m_window);
  }
  std::vector<shell::Monitor> monitors() override { return {*primary_monitor()}; }
  std::optional<shell::Monitor> primary_monitor() override {
    return shell::Monitor{"soak", {}, {1920, 1080}, {}, {1920, 1040}, 1.0};
  }
  Result<void> emit(std::string_view event, const shell::Json& payload) override {
    if (event != commands::window::kReminderPayloadEvent) return {};
    std::string lines;
    for (const auto& reminder : payload) lines += reminder.at("id").get<std::string>() + "\n";
    if (::write(m_shown, lines.data(), lines.size()) != static_cast<ssize_t>(lines.size()) || ::fsync(m_shown) != 0) {
      return fail("the shown log could not be written");
    }
    return {};
  }
  Result<void> emit_to(std::string_view, std::string_view, const shell::Json&) override { return {}; }
  Result<void> run_on_main_thread(std::function<void()> task) override {
    task();
    return {};
  }
  void spawn_async(std::function<void()> task) override { task(); }
  void exit(int code) override { std::_Exit(code); }
  void restart() override {}
  Result<std::filesystem::path> local_data_dir() const override { return m_data; }
  Result<std::filesystem::path> cache_dir() const override { return m_data / "cache"; }
  Result<std::filesystem::path> log_dir() const override { return m_data / "logs"; }
  std::optional<std::filesystem::path> executable_dir() const override { return std::nullopt; }

 private:
  std::filesystem::path m_data;
  int m_shown;
  std::shared_ptr<SoakWindow> m_window;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <data folder> <shown log> <first due time> <seconds to run>\n", argv[0]);
    return 2;
  }
  SoakApp app(argv[1], argv[2]);
  const int64_t first_due = std::atoll(argv[3]);
  const int seconds_to_run = std::atoi(argv[4]);

  app.states().manage(std::make_shared<commands::window::NativeAuxWindowState>());
  auto scheduler = commands::reminder::make_native_reminder_scheduler(
      commands::reminder::read_native_reminder_state(app), helpers::system_clock());
  app.states().manage(std::make_shared<commands::reminder::NativeReminderScheduler>(scheduler));
  auto thread = commands::reminder::start_native_reminder_scheduler(app, scheduler);

  std::vector<commands::reminder::NativeCachedTodo> todos;
  for (int index = 0; index < kTodoCount; ++index) {
    commands::reminder::NativeCachedTodo todo;
    todo.id = "soak-" + std::to_string(index);
    todo.name = "Soak " + std::to_string(index);
    todo.start_at = first_due + index;
    todos.push_back(std::move(todo));
  }
  if (auto synced = commands::reminder::sync_task_reminders(app, scheduler, todos); !synced) {
    std::fprintf(stderr, "sync failed: %s\n", synced.error().c_str());
  }
  std::this_thread::sleep_for(std::chrono::seconds(seconds_to_run));
  std::_Exit(0);
}
