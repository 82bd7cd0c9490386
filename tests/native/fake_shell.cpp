/*
 * Implements FakeApp's window registry, event log and two task queues, plus helpers for temporary
 * folders and environment variables. Windows live in a label-keyed map guarded by m_mutex.
 * Main-thread tasks are only queued and run when the test calls drain_main_thread. Async tasks run
 * inline unless queue_async_tasks is set, in which case they wait for run_async_tasks. Both drains
 * pop under the mutex and run tasks outside it, so a running task can queue more work.
 */
#include "fake_shell.h"

#include <cstdlib>
#include <random>

namespace quorvel::testing {

FakeApp::FakeApp() {
  // Starts with one monitor, so monitors and primary_monitor answer something without setup; tests
  // may clear or replace monitor_list.
  monitor_list.push_back(shell::Monitor{"primary", {0, 0}, {1920, 1080}, {0, 0}, {1920, 1040}, 1.0});
}

// Answers nullptr for an unknown label.
std::shared_ptr<shell::Window> FakeApp::window(std::string_view label) { return fake_window(std::string(label)); }

std::shared_ptr<FakeWindow> FakeApp::fake_window(const std::string& label) {
  std::lock_guard lock(m_mutex);
  const auto found = m_windows.find(label);
  return found == m_windows.end() ? nullptr : found->second;
}

std::shared_ptr<FakeWindow> FakeApp::add_window(const std::string& label) {
  // Unlike create_window, this silently replaces an existing window with the same label.
  auto window = std::make_shared<FakeWindow>(label);
  std::lock_guard lock(m_mutex);
  m_windows[label] = window;
  return window;
}

Result<std::shared_ptr<shell::Window>> FakeApp::create_window(const shell::WindowDefinition& definition) {
  // A duplicate label is an error and nothing is recorded.
  if (fake_window(definition.label)) return fail("a window labelled " + definition.label + " already exists");
  created_windows.push_back(definition);
  auto window = add_window(definition.label);
  // The definition's visibility overrides FakeWindow's default of visible.
  window->visible = definition.visible;
  return std::shared_ptr<shell::Window>(window);
}

std::optional<shell::Monitor> FakeApp::primary_monitor() {
  if (monitor_list.empty()) return std::nullopt;
  return monitor_list.front();
}

Result<void> FakeApp::emit(std::string_view event, const shell::Json& payload) {
  // Checked before anything is recorded, so a failing emit leaves events untouched.
  if (emit_failure) return fail(*emit_failure);
  std::lock_guard lock(m_mutex);
  // A label of nullopt marks a broadcast to all windows, as emit_to's entries carry a label.
  events.push_back(EmittedEvent{std::nullopt, std::string(event), payload});
  return {};
}

Result<void> FakeApp::emit_to(std::string_view label, std::string_view event, const shell::Json& payload) {
  if (emit_failure) return fail(*emit_failure);
  std::lock_guard lock(m_mutex);
  events.push_back(EmittedEvent{std::string(label), std::string(event), payload});
  return {};
}

Result<void> FakeApp::run_on_main_thread(std::function<void()> task) {
  // When the loop is marked unavailable, the task is dropped, never queued.
  if (!main_thread_available) return fail("the event loop is not running");
  std::lock_guard lock(m_mutex);
  m_main_thread_tasks.push_back(std::move(task));
  return {};
}

void FakeApp::spawn_async(std::function<void()> task) {
  if (!queue_async_tasks) {
    // Runs on the caller's thread before spawn_async returns.
    task();
    return;
  }
  std::lock_guard lock(m_mutex);
  m_async_tasks.push_back(std::move(task));
}

namespace {

// Pops one task at a time under the lock and runs it unlocked, so a task that calls
// run_on_main_thread or spawn_async can take m_mutex without deadlock. The loop then rechecks the
// queue, so if task A queues B, one call runs both and answers 2.
std::size_t drain(std::mutex& mutex, std::deque<std::function<void()>>& queue) {
  std::size_t count = 0;
  while (true) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex);
      if (queue.empty()) return count;
      task = std::move(queue.front());
      queue.pop_front();
    }
    task();
    ++count;
  }
}

}  // namespace

std::size_t FakeApp::drain_main_thread() { return drain(m_mutex, m_main_thread_tasks); }
std::size_t FakeApp::run_async_tasks() { return drain(m_mutex, m_async_tasks); }

TemporaryDirectory::TemporaryDirectory() {
  std::random_device seed;
  // The name joins two std::random_device draws so that folders made by concurrent test runs
  // differ.
  m_path = std::filesystem::temp_directory_path() / ("quorvel-test-" + std::to_string(seed()) + std::to_string(seed()));
  std::filesystem::create_directories(m_path);
}

std::filesystem::path TemporaryDirectory::lasting() {
  // The function-local static keeps every folder alive until static destruction at process exit,
  // when the destructors remove them.
  static std::vector<std::unique_ptr<TemporaryDirectory>> folders;
  folders.push_back(std::make_unique<TemporaryDirectory>());
  return folders.back()->path();
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
  std::filesystem::remove_all(m_path, ignored);
}

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value) : m_name(std::move(name)) {
  // The previous value is saved before the change. If the variable was unset, m_previous stays
  // empty and the destructor unsets it again.
  if (const char* previous = std::getenv(m_name.c_str())) m_previous = previous;
  if (value) {
    ::setenv(m_name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(m_name.c_str());
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // Restores the saved value, or removes the variable if it did not exist before.
  if (m_previous) {
    ::setenv(m_name.c_str(), m_previous->c_str(), 1);
  } else {
    ::unsetenv(m_name.c_str());
  }
}

}  // namespace quorvel::testing
