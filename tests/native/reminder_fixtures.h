#pragma once

// Shared set-up of the reminder tests: a fake app with the managed reminder and window state, a
// fake clock, and short ways to write to-dos.

#include <unistd.h>

#include <ctime>
#include <memory>

#include "commands/reminder/candidates.h"
#include "commands/reminder/records.h"
#include "commands/reminder/scheduler_state.h"
#include "commands/reminder/state_file.h"
#include "commands/window/aux_window_state.h"
#include "commands/window/reminder_window.h"
#include "fake_clock.h"
#include "fake_shell.h"
#include "helpers/atomic_file.h"

namespace quorvel::testing {

using commands::reminder::NativeCachedTodo;
using commands::reminder::ReminderSchedulerPersisted;
using commands::reminder::TaskReminderPayload;

// 2025-12-06 00:00 in the UTC+8 zone "CST-8".
inline constexpr int64_t kLocalMidnight = 1'764'950'400;
inline constexpr int64_t kNow = kLocalMidnight + 10 * 3600;

inline NativeCachedTodo make_todo(std::string id, std::string name, std::optional<int64_t> start_at = std::nullopt,
                                  std::optional<int64_t> due_at = std::nullopt,
                                  std::optional<int64_t> remind_at = std::nullopt) {
  NativeCachedTodo todo;
  todo.id = std::move(id);
  todo.name = std::move(name);
  todo.start_at = start_at;
  todo.due_at = due_at;
  if (remind_at) todo.reminder = commands::reminder::NativeTodoReminder{"app", remind_at};
  return todo;
}

// Fixes the process's time zone for one test.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) : m_zone(std::in_place, "TZ", zone) { ::tzset(); }
  ~ScopedTimeZone() {
    m_zone.reset();
    ::tzset();
  }

 private:
  std::optional<ScopedEnvironment> m_zone;
};

struct ReminderFixture {
  explicit ReminderFixture(int64_t now = kNow, ReminderSchedulerPersisted initial = {})
      : clock(std::make_shared<FakeClock>(now)),
        scheduler(commands::reminder::make_native_reminder_scheduler(std::move(initial), clock)) {
    app.data_dir = folder.path() / "data";
    app.states().manage(std::make_shared<commands::window::NativeAuxWindowState>());
    app.states().manage(std::make_shared<commands::reminder::NativeReminderScheduler>(scheduler));
  }

  ReminderSchedulerPersisted state() {
    auto locked = scheduler.state->lock();
    return locked ? *locked.value() : ReminderSchedulerPersisted{};
  }

  std::string state_file_text() {
    const auto text = helpers::read_text_file(app.data_dir / "task-reminder-state.json");
    return text ? text.value() : std::string();
  }

  // Makes every later write of the state file fail: a folder takes the temporary file's place.
  void block_state_file_writes() {
    std::filesystem::create_directories(app.data_dir / ("task-reminder-state.json.tmp-" + std::to_string(::getpid())));
  }

  // The batches sent to the reminder window, oldest first.
  std::vector<shell::Json> batches() const {
    std::vector<shell::Json> sent;
    for (const EmittedEvent& event : app.events) {
      if (event.event == commands::window::kReminderPayloadEvent) sent.push_back(event.payload);
    }
    return sent;
  }

  // The ids of one batch, in order.
  static std::vector<std::string> ids(const shell::Json& batch) {
    std::vector<std::string> result;
    for (const auto& reminder : batch) result.push_back(reminder.at("id").get<std::string>());
    return result;
  }

  TemporaryDirectory folder;
  FakeApp app;
  std::shared_ptr<FakeClock> clock;
  commands::reminder::NativeReminderScheduler scheduler;
};

}  // namespace quorvel::testing
