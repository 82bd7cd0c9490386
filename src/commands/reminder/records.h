#pragma once

// The records of the native reminders: the to-dos the page syncs, the reminder occurrences shown in
// the reminder window, and the whole persisted state. All times are whole Unix seconds.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "helpers/result.h"

namespace quorvel::commands::reminder {

using Json = nlohmann::ordered_json;

struct NativeTodoReminder {
  std::optional<std::string> method;  // kept for the page, not interpreted here
  std::optional<int64_t> remind_at;

  bool operator==(const NativeTodoReminder&) const = default;
};

struct NativeTodoSubtask {
  bool completed = false;
  std::optional<int64_t> completed_at;
  std::optional<int64_t> deleted_at;

  bool operator==(const NativeTodoSubtask&) const = default;
};

struct NativeCachedTodo {
  std::string id;
  std::string name;
  std::optional<std::string> display_status;  // kept for the page, not interpreted here
  std::optional<std::string> priority;
  bool completed = false;
  std::optional<int64_t> completed_at;
  std::optional<int64_t> deleted_at;
  std::optional<int64_t> start_at;
  std::optional<int64_t> due_at;
  std::optional<NativeTodoReminder> reminder;
  std::vector<NativeTodoSubtask> subtasks;

  bool operator==(const NativeCachedTodo&) const = default;
};

// One reminder occurrence.
struct TaskReminderPayload {
  std::string id;
  std::string todo_id;
  std::string kind;
  std::string label;
  std::string time;
  std::string title;
  std::string priority;
  std::string priority_label;
  std::string advice;
  int64_t trigger_at = 0;

  bool operator==(const TaskReminderPayload&) const = default;
};

struct ReminderSchedulerPersisted {
  std::vector<NativeCachedTodo> todos;
  std::vector<std::string> triggered_ids;  // oldest first
  std::vector<TaskReminderPayload> snoozed_reminders;
  std::vector<TaskReminderPayload> active_reminders;  // oldest first

  bool operator==(const ReminderSchedulerPersisted&) const = default;
};

// Readers: absent keys take their defaults, unknown keys are skipped, and a value of the wrong
// type (a time with a fraction or beyond 64 bits included) fails the whole input with a text that
// says what was found and what was expected.
Result<NativeCachedTodo> read_native_cached_todo(const Json& value);
Result<std::vector<NativeCachedTodo>> read_native_cached_todos(const Json& value);
Result<TaskReminderPayload> read_task_reminder_payload(const Json& value);
Result<ReminderSchedulerPersisted> read_reminder_scheduler_persisted(const Json& value);

// Writers: every key present, in the order the page and the state file use.
Json to_json(const TaskReminderPayload& payload);
Json to_json(const std::vector<TaskReminderPayload>& payloads);
// The state file's text: two-space indentation, no trailing newline.
std::string native_reminder_state_text(const ReminderSchedulerPersisted& state);

// Not deleted and neither completion mark set; nothing else counts.
bool is_active(const NativeCachedTodo& todo);
bool is_open(const NativeTodoSubtask& subtask);

std::unordered_set<std::string> active_native_todo_ids(const std::vector<NativeCachedTodo>& todos);

}  // namespace quorvel::commands::reminder
