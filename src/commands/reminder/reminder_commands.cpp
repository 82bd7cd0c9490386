/*
 * Registers the two reminder commands, each as a decode step that turns the JSON arguments into a
 * typed value, followed by a run step that looks up the shared scheduler and passes the value to
 * sync_task_reminders or snooze_task_reminder. null_or_error turns their results into the
 * command's reply.
 */
#include "commands/reminder/reminder_commands.h"

#include "commands/reminder/sync_and_snooze.h"

namespace quorvel::commands::reminder {
namespace {

// The returned struct is a copy, but its shared pointers still point at the one state, wake signal
// and clock that the scheduler thread uses.
Result<NativeReminderScheduler> scheduler_of(shell::App& app) {
  const auto scheduler = app.states().get<NativeReminderScheduler>();
  if (!scheduler) return fail("the reminder scheduler is not registered");
  return *scheduler;
}

template <class Record, class Read>
Result<Record> decode(const Arguments& arguments, std::string_view key, Read read) {
  // A missing argument returns its own error unchanged.
  auto value = arguments.value_in_place(key);
  if (!value) return value.take_error();
  auto record = read(*value.value());
  // A value that is present but unreadable is reported against `key`, with the reader's message.
  if (!record) return arguments.invalid(key, record.error());
  return record;
}

}  // namespace

void register_commands(CommandDispatcher& dispatcher) {
  dispatcher.add<std::vector<NativeCachedTodo>>(
      "sync_task_reminders", CommandKind::Async,
      [](const Arguments& arguments) {
        return decode<std::vector<NativeCachedTodo>>(arguments, "todos", read_native_cached_todos);
      },
      [](const CommandContext& context, std::vector<NativeCachedTodo> todos) -> Result<Json> {
        auto scheduler = scheduler_of(context.app);
        if (!scheduler) return scheduler.take_error();
        return null_or_error(sync_task_reminders(context.app, scheduler.value(), std::move(todos)));
      });

  // Carries both decoded arguments to the run step as a single value.
  struct Snooze {
    TaskReminderPayload reminder;
    uint32_t minutes = 0;
  };
  dispatcher.add<Snooze>(
      "snooze_task_reminder", CommandKind::Sync,
      [](const Arguments& arguments) -> Result<Snooze> {
        auto reminder = decode<TaskReminderPayload>(arguments, "reminder", read_task_reminder_payload);
        if (!reminder) return reminder.take_error();
        // Zero is accepted here; snooze_task_reminder counts it as one minute.
        auto minutes = arguments.unsigned32("minutes");
        if (!minutes) return minutes.take_error();
        return Snooze{std::move(reminder).value(), minutes.value()};
      },
      [](const CommandContext& context, Snooze snooze) -> Result<Json> {
        auto scheduler = scheduler_of(context.app);
        if (!scheduler) return scheduler.take_error();
        return null_or_error(snooze_task_reminder(context.app, scheduler.value(), snooze.reminder, snooze.minutes));
      });
}

}  // namespace quorvel::commands::reminder
