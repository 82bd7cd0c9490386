#pragma once

// The reminder occurrences of a to-do ("start", "due", "overdue") and the next moment the scheduler
// must wake for.

#include <optional>
#include <string_view>
#include <vector>

#include "commands/reminder/records.h"

namespace quorvel::commands::reminder {

inline constexpr std::string_view kStartKind = "start";
inline constexpr std::string_view kDueKind = "due";
inline constexpr std::string_view kOverdueKind = "overdue";

// An occurrence that passed at most this long ago still fires; an older one never does.
inline constexpr int64_t kCatchUpWindowSeconds = 86'400;

// When and of which kind an occurrence is, before its texts are written.
struct ReminderMoment {
  std::string_view kind;
  int64_t trigger_at = 0;
};

// The moments of one to-do in the order start, due, overdue. A reminder time equal to the start
// gives no "due" moment: the start already covers it.
std::vector<ReminderMoment> native_todo_reminder_moments(const NativeCachedTodo& todo);

// "<to-do id>:<kind>:<trigger time>", stable while the to-do keeps its id and that time.
std::string native_reminder_id(const NativeCachedTodo& todo, std::string_view kind, int64_t trigger_at);

// One complete occurrence; its "time" text is relative to the local day of `now`.
TaskReminderPayload create_native_reminder_payload(const NativeCachedTodo& todo, std::string_view kind,
                                                   int64_t trigger_at, int64_t now);

// Every occurrence of one to-do, whether or not it is active.
std::vector<TaskReminderPayload> build_native_todo_reminder_candidates(const NativeCachedTodo& todo, int64_t now);

// True when `trigger_at` is inside the catch-up window ending at `now`.
bool within_catch_up_window(int64_t trigger_at, int64_t now);

// `now` when an untriggered occurrence inside the catch-up window is already due, else the earliest
// future one (snoozed copies of active to-dos included), or nothing when none is pending.
std::optional<int64_t> next_native_reminder_trigger_at(const ReminderSchedulerPersisted& state, int64_t now);

}  // namespace quorvel::commands::reminder
