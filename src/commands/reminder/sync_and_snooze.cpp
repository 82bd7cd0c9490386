#include "commands/reminder/sync_and_snooze.h"

#include <algorithm>

#include "commands/reminder/reminder_check.h"
#include "commands/reminder/state_file.h"

namespace quorvel::commands::reminder {
namespace {

bool is_white_space(char32_t code_point) {
  switch (code_point) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case U'\u0085':
    case U'\u00A0':
    case U'\u1680':
    case U'\u2028':
    case U'\u2029':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
      return true;
    default:
      return code_point >= U'\u2000' && code_point <= U'\u200A';
  }
}

}  // namespace

bool is_blank(std::string_view text) {
  // The text came through the JSON reader, so it is valid UTF-8.
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code_point = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t index = 1; index < length && at + index < text.size(); ++index) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(text[at + index]) & 0x3F);
    }
    if (!is_white_space(code_point)) return false;
    at += length;
  }
  return true;
}

Result<void> sync_task_reminders(shell::App& app, const NativeReminderScheduler& scheduler,
                                 std::vector<NativeCachedTodo> todos) {
  Result<void> written;
  {
    auto locked = scheduler.state->lock();
    if (!locked) return locked.take_error();
    ReminderSchedulerPersisted& state = *locked.value();

    std::erase_if(todos, [](const NativeCachedTodo& todo) { return is_blank(todo.id) || is_blank(todo.name); });
    state.todos = std::move(todos);
    const auto active = active_native_todo_ids(state.todos);
    const auto inactive = [&](const TaskReminderPayload& reminder) { return !active.contains(reminder.todo_id); };
    std::erase_if(state.active_reminders, inactive);
    std::erase_if(state.snoozed_reminders, inactive);

    written = write_native_reminder_state(app, state);
  }
  // The new list is in memory whether or not the file took it: the scheduler must still wake for it
  // and what is due must still be shown, or a failed write would silence these reminders.
  scheduler.wake->notify_all();
  auto checked = check_native_task_reminders(app, scheduler);
  if (!written) return written;
  return checked;
}

Result<void> snooze_task_reminder(shell::App& app, const NativeReminderScheduler& scheduler,
                                  const TaskReminderPayload& reminder, uint32_t minutes) {
  const int64_t delay_minutes = std::max<uint32_t>(minutes, 1);
  const int64_t now = helpers::unix_seconds(scheduler.clock->now());
  TaskReminderPayload snoozed = reminder;
  snoozed.id = reminder.todo_id + ":snooze:" + std::to_string(now);
  snoozed.trigger_at = now + 60 * delay_minutes;
  snoozed.time = std::to_string(delay_minutes) + "分钟后";

  auto locked = scheduler.state->lock();
  if (!locked) return locked.take_error();
  ReminderSchedulerPersisted& state = *locked.value();
  std::erase_if(state.snoozed_reminders, [&](const TaskReminderPayload& waiting) {
    return waiting.id == reminder.id || (waiting.todo_id == reminder.todo_id && waiting.kind == reminder.kind);
  });
  state.snoozed_reminders.push_back(std::move(snoozed));
  keep_newest(state.snoozed_reminders, kSnoozedReminderLimit);

  // The copy waits in memory either way; the scheduler must wake for it even when the file
  // could not be written.
  auto written = write_native_reminder_state(app, state);
  scheduler.wake->notify_all();
  return written;
}

}  // namespace quorvel::commands::reminder
