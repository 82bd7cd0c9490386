/*
 * Turns one cached to-do into its reminder occurrences and works out when the scheduler should
 * next wake. native_todo_reminder_moments yields the raw kind-and-time pairs and
 * native_reminder_id names each one. create_native_reminder_payload fills in the shown texts from
 * the helpers below. next_native_reminder_trigger_at walks the same moments and ids as the check,
 * plus the snoozed copies, so both agree on what is pending.
 */
#include "commands/reminder/candidates.h"

#include <algorithm>
#include <unordered_set>

#include "commands/reminder/time_text.h"

namespace quorvel::commands::reminder {
namespace {

// Any kind other than start or overdue, "due" included, takes the general label.
std::string_view label_of(std::string_view kind) {
  if (kind == kStartKind) return "任务开始";
  if (kind == kOverdueKind) return "任务已逾期";
  return "任务提醒";
}

// Exact, case-sensitive: "HIGH" is not "high".
std::string_view normalised_priority(const std::optional<std::string>& priority) {
  // The returned view points into the to-do's own priority string, so it is valid only while that
  // to-do lives; create_native_reminder_payload copies it before returning. An absent or unknown
  // value, such as "normal", becomes "medium".
  if (priority && (*priority == "urgent" || *priority == "high" || *priority == "low")) return *priority;
  return "medium";
}

std::string_view priority_label_of(std::string_view priority) {
  // urgent and high share one label; medium and anything else fall through to the last.
  if (priority == "urgent" || priority == "high") return "高";
  if (priority == "low") return "低";
  return "中";
}

std::string_view advice_for(const NativeCachedTodo& todo, std::string_view kind) {
  if (kind == kStartKind) return "任务已经开始，需要我帮你整理执行顺序吗？";
  if (kind == kOverdueKind) return "任务已经逾期，需要我帮你重新安排完成步骤吗？";
  // Only due occurrences look at subtasks: the advice changes when at least one subtask is still
  // open.
  if (std::any_of(todo.subtasks.begin(), todo.subtasks.end(), is_open)) return "需要我帮你整理下一步执行顺序吗？";
  return "需要我帮你生成执行清单和行动草稿吗？";
}

}  // namespace

std::vector<ReminderMoment> native_todo_reminder_moments(const NativeCachedTodo& todo) {
  std::vector<ReminderMoment> moments;
  if (todo.start_at) moments.push_back({kStartKind, *todo.start_at});
  // Comparing the optionals also covers a missing start. With no start_at and remind_at 500 they
  // differ, so a due moment at 500 is added. With start 100, remind 100 and due 200 the result is
  // start@100, then overdue@200.
  if (todo.reminder && todo.reminder->remind_at && todo.start_at != todo.reminder->remind_at) {
    moments.push_back({kDueKind, *todo.reminder->remind_at});
  }
  if (todo.due_at) moments.push_back({kOverdueKind, *todo.due_at});
  return moments;
}

// Example: id "t1", kind "due", trigger 900 gives "t1:due:900". The check's trigger_time_of parses
// the text after the last colon, so the time must stay the final part.
std::string native_reminder_id(const NativeCachedTodo& todo, std::string_view kind, int64_t trigger_at) {
  std::string id = todo.id;
  id += ':';
  id += kind;
  id += ':';
  id += std::to_string(trigger_at);
  return id;
}

TaskReminderPayload create_native_reminder_payload(const NativeCachedTodo& todo, std::string_view kind,
                                                   int64_t trigger_at, int64_t now) {
  const std::string_view priority = normalised_priority(todo.priority);
  return TaskReminderPayload{native_reminder_id(todo, kind, trigger_at),
                             todo.id,
                             std::string(kind),
                             std::string(label_of(kind)),
                             reminder_time_text(trigger_at, now),
                             todo.name,
                             std::string(priority),
                             std::string(priority_label_of(priority)),
                             std::string(advice_for(todo, kind)),
                             trigger_at};
}

std::vector<TaskReminderPayload> build_native_todo_reminder_candidates(const NativeCachedTodo& todo, int64_t now) {
  std::vector<TaskReminderPayload> candidates;
  for (const ReminderMoment& moment : native_todo_reminder_moments(todo)) {
    candidates.push_back(create_native_reminder_payload(todo, moment.kind, moment.trigger_at, now));
  }
  return candidates;
}

bool within_catch_up_window(int64_t trigger_at, int64_t now) {
  // `now` is never negative, so the subtraction cannot overflow.
  return trigger_at >= now - kCatchUpWindowSeconds && trigger_at <= now;
}

std::optional<int64_t> next_native_reminder_trigger_at(const ReminderSchedulerPersisted& state, int64_t now) {
  // Holds views into state.triggered_ids, so the state must not change while the set is in use.
  const std::unordered_set<std::string_view> triggered(state.triggered_ids.begin(), state.triggered_ids.end());
  const auto active = active_native_todo_ids(state.todos);
  std::optional<int64_t> earliest;
  // Answers true when the occurrence is due at once.
  const auto consider = [&](std::string_view id, int64_t trigger_at) {
    // Already-triggered ids and times older than the window are never pending. With now 100000, a
    // trigger at 10000 is ignored because it is older than 13600. One at 50000 answers true, and
    // one at 120000 becomes a candidate for earliest.
    if (triggered.contains(id) || trigger_at < now - kCatchUpWindowSeconds) return false;
    if (trigger_at <= now) return true;
    if (!earliest || trigger_at < *earliest) earliest = trigger_at;
    return false;
  };
  for (const NativeCachedTodo& todo : state.todos) {
    if (!is_active(todo)) continue;
    for (const ReminderMoment& moment : native_todo_reminder_moments(todo)) {
      // One due occurrence is enough, since the scheduler must wake now, so the scan stops here.
      if (consider(native_reminder_id(todo, moment.kind, moment.trigger_at), moment.trigger_at)) return now;
    }
  }
  for (const TaskReminderPayload& snoozed : state.snoozed_reminders) {
    // Snoozed copies of deleted or completed to-dos are skipped, matching the check that drops
    // them.
    if (!active.contains(snoozed.todo_id)) continue;
    if (consider(snoozed.id, snoozed.trigger_at)) return now;
  }
  return earliest;
}

}  // namespace quorvel::commands::reminder
