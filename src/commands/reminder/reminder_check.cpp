/*
 * Runs one reminder check on the scheduler's locked state. It drops reminders of to-dos no longer
 * active, gathers the occurrences due now, records them as triggered and shown, trims both lists
 * and writes the state file. After that block ends, the due occurrences go to the reminder window
 * as JSON. When nothing is due, no window opens, and the file is written only if entries were
 * removed.
 */
#include "commands/reminder/reminder_check.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "commands/reminder/candidates.h"
#include "commands/reminder/state_file.h"
#include "commands/window/reminder_window.h"
#include "helpers/logging.h"

namespace quorvel::commands::reminder {
namespace {

// Keeps the entries `keep` accepts, in order; answers whether any entry went.
template <class Keep>
bool retain(std::vector<TaskReminderPayload>& reminders, Keep keep) {
  // Example: with five reminders of which keep rejects two, three remain in their original order
  // and the answer is true.
  const auto size = reminders.size();
  std::erase_if(reminders, [&](const TaskReminderPayload& reminder) { return !keep(reminder); });
  return reminders.size() != size;
}

// The trigger time an occurrence id ends with, if it ends with a number.
std::optional<int64_t> trigger_time_of(std::string_view id) {
  // Searching from the end takes the last part, so a to-do id containing colons still works:
  // "a:b:due:900" gives 900. No colon, an empty tail or trailing text such as "900x" gives
  // nothing. A leading minus, as in "t1:start:-5", parses as -5.
  const auto separator = id.rfind(':');
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string_view digits = id.substr(separator + 1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// The occurrences due at `now`: untriggered to-do occurrences inside the catch-up window by time
// (equal times keep list order), then the snoozed copies whose moment has come, in snooze order.
std::vector<TaskReminderPayload> collect_due(const ReminderSchedulerPersisted& state,
                                             const std::unordered_set<std::string>& active, int64_t now) {
  // Seeded with the triggered ids, so occurrences that already fired are skipped here too.
  std::unordered_set<std::string> seen(state.triggered_ids.begin(), state.triggered_ids.end());
  std::vector<TaskReminderPayload> due;
  for (const NativeCachedTodo& todo : state.todos) {
    if (!is_active(todo)) continue;
    for (const ReminderMoment& moment : native_todo_reminder_moments(todo)) {
      if (!within_catch_up_window(moment.trigger_at, now)) continue;
      // A to-do listed twice yields its occurrences once.
      if (!seen.insert(native_reminder_id(todo, moment.kind, moment.trigger_at)).second) continue;
      due.push_back(create_native_reminder_payload(todo, moment.kind, moment.trigger_at, now));
    }
  }
  // Only to-do occurrences are sorted; snoozed copies are appended afterwards in their own order.
  std::stable_sort(due.begin(), due.end(), [](const TaskReminderPayload& left, const TaskReminderPayload& right) {
    return left.trigger_at < right.trigger_at;
  });
  for (const TaskReminderPayload& snoozed : state.snoozed_reminders) {
    // Snoozed copies are checked only for an active to-do and a reached time, not against
    // triggered ids or the window.
    if (active.contains(snoozed.todo_id) && snoozed.trigger_at <= now) due.push_back(snoozed);
  }
  return due;
}

}  // namespace

void trim_triggered_ids(std::vector<std::string>& triggered_ids, int64_t now) {
  if (triggered_ids.size() <= kTriggeredIdLimit) return;
  // Removal walks from the front, oldest first, and takes only ids whose time is missing or older
  // than the window. Ids still inside the window are kept even if the list stays above the limit,
  // since collect_due would otherwise offer them again. With now 100000 and two over the limit,
  // front ids ending 5000 and 90000 lose 5000 and keep 90000.
  std::size_t excess = triggered_ids.size() - kTriggeredIdLimit;
  std::erase_if(triggered_ids, [&](const std::string& id) {
    if (excess == 0) return false;
    const auto trigger_at = trigger_time_of(id);
    if (trigger_at && *trigger_at >= now - kCatchUpWindowSeconds) return false;
    --excess;
    return true;
  });
}

Result<void> check_native_task_reminders(shell::App& app, const NativeReminderScheduler& scheduler) {
  const int64_t now = helpers::unix_seconds(scheduler.clock->now());
  std::vector<TaskReminderPayload> due;
  {
    auto locked = scheduler.state->lock();
    if (!locked) return locked.take_error();
    ReminderSchedulerPersisted& state = *locked.value();

    const auto active = active_native_todo_ids(state.todos);
    const auto belongs_to_active = [&](const TaskReminderPayload& reminder) {
      return active.contains(reminder.todo_id);
    };
    bool lost_entries = retain(state.active_reminders, belongs_to_active);
    // retain sits before the ||, so it always runs; the other order would skip pruning once
    // lost_entries is true.
    lost_entries = retain(state.snoozed_reminders, belongs_to_active) || lost_entries;

    due = collect_due(state, active, now);
    // Snoozed copies just moved into `due` are removed here, leaving only future ones of active
    // to-dos.
    lost_entries = retain(state.snoozed_reminders,
                          [&](const TaskReminderPayload& reminder) {
                            return reminder.trigger_at > now && belongs_to_active(reminder);
                          }) ||
                   lost_entries;

    if (due.empty()) {
      // Nothing due and nothing removed means the state is unchanged, so the file is not
      // rewritten.
      if (!lost_entries) return {};
      return write_native_reminder_state(app, state);
    }

    std::unordered_set<std::string> triggered(state.triggered_ids.begin(), state.triggered_ids.end());
    for (const TaskReminderPayload& reminder : due) {
      // A snoozed copy can carry an id already recorded, and the set keeps each id listed once.
      if (triggered.insert(reminder.id).second) state.triggered_ids.push_back(reminder.id);
    }
    std::unordered_set<std::string> shown;
    for (const TaskReminderPayload& reminder : state.active_reminders) shown.insert(reminder.id);
    for (const TaskReminderPayload& reminder : due) {
      // An occurrence whose id is already shown is not added a second time.
      if (shown.insert(reminder.id).second) state.active_reminders.push_back(reminder);
    }
    trim_triggered_ids(state.triggered_ids, now);

    // The clock is read again for this cut. With a reading of 100000, entries triggered before
    // 13600 leave the active list.
    const int64_t later = helpers::unix_seconds(scheduler.clock->now());
    retain(state.active_reminders,
           [&](const TaskReminderPayload& reminder) { return reminder.trigger_at >= later - kCatchUpWindowSeconds; });
    keep_newest(state.active_reminders, kActiveReminderLimit);

    // The occurrences now count as triggered in memory and will not be offered again: a file that
    // cannot be written must not keep them from the user as well.
    if (auto written = write_native_reminder_state(app, state); !written) {
      helpers::logging::error(helpers::logging::kReminderTarget,
                              "[task-reminder] write state after check failed: " + written.error());
    }
  }
  // Reached only when something was due. The window gets the due list in collect_due order even
  // when the state file could not be written.
  return window::open_reminder_window_with_payload(app, to_json(due));
}

}  // namespace quorvel::commands::reminder
