/*
 * Checks how reminder occurrences are built from a cached to-do: which kinds appear (start, due,
 * overdue) and in what order, the id, labels, priority and advice each carries, and the time text
 * relative to the local day of building. It also checks the next trigger moment the scheduler
 * should wait for. Tests that format times pin the zone with ScopedTimeZone so that kLocalMidnight
 * is a known local midnight.
 */
#include <gtest/gtest.h>

#include <limits>

#include "commands/reminder/candidates.h"
#include "commands/reminder/time_text.h"
#include "reminder_fixtures.h"

namespace quorvel::commands::reminder {
namespace {

using testing::kLocalMidnight;
using testing::kNow;
using testing::make_todo;
using testing::ScopedTimeZone;

// Renders each candidate as kind@trigger_at so a whole list compares in one assertion.
std::vector<std::string> kinds_of(const std::vector<TaskReminderPayload>& candidates) {
  std::vector<std::string> kinds;
  for (const auto& candidate : candidates) kinds.push_back(candidate.kind + "@" + std::to_string(candidate.trigger_at));
  return kinds;
}

TEST(ReminderCandidates, KindsComeInTheOrderStartDueOverdue) {
  struct Case {
    NativeCachedTodo todo;
    std::vector<std::string> expected;
  };
  // The three times after the title give the start, overdue and due moments. A due moment equal to
  // the start is dropped, while one equal to the overdue moment is kept beside it.
  const std::vector<Case> cases = {
      {make_todo("a", "A", 100, 300, 200), {"start@100", "due@200", "overdue@300"}},
      {make_todo("a", "A", std::nullopt, 300), {"overdue@300"}},
      {make_todo("a", "A", 100, 300, 100), {"start@100", "overdue@300"}},
      {make_todo("a", "A", std::nullopt, 300, 300), {"due@300", "overdue@300"}},
      {make_todo("a", "A"), {}},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(kinds_of(build_native_todo_reminder_candidates(entry.todo, kNow)), entry.expected);
  }
}

TEST(ReminderCandidates, EachOccurrenceCarriesItsIdLabelPriorityAndAdvice) {
  // CST-8 is the POSIX form for eight hours east of UTC, so kLocalMidnight plus nine hours reads
  // as 09:00.
  ScopedTimeZone zone("CST-8");
  NativeCachedTodo todo =
      make_todo("abc", "提交周报", kLocalMidnight + 9 * 3600, kLocalMidnight + 18 * 3600, kLocalMidnight + 17 * 3600);
  todo.priority = "urgent";
  const auto candidates = build_native_todo_reminder_candidates(todo, kNow);
  ASSERT_EQ(candidates.size(), 3u);
  // The id joins to-do id, kind and trigger second with colons, and priorityLabel follows the
  // normalised priority.
  EXPECT_EQ(to_json(candidates[0]), (Json{{"id", "abc:start:" + std::to_string(kLocalMidnight + 9 * 3600)},
                                          {"todoId", "abc"},
                                          {"kind", "start"},
                                          {"label", "任务开始"},
                                          {"time", "今天 09:00"},
                                          {"title", "提交周报"},
                                          {"priority", "urgent"},
                                          {"priorityLabel", "高"},
                                          {"advice", "任务已经开始，需要我帮你整理执行顺序吗？"},
                                          {"triggerAt", kLocalMidnight + 9 * 3600}}));
  EXPECT_EQ(candidates[1].label, "任务提醒");
  EXPECT_EQ(candidates[1].advice, "需要我帮你生成执行清单和行动草稿吗？");
  EXPECT_EQ(candidates[2].label, "任务已逾期");
  EXPECT_EQ(candidates[2].advice, "任务已经逾期，需要我帮你重新安排完成步骤吗？");
  EXPECT_EQ(candidates[2].time, "今天 18:00");
}

TEST(ReminderCandidates, PriorityIsNormalisedExactly) {
  // Only the four lower-case names are kept; any other value, including a different case, empty or
  // absent, becomes medium.
  const std::vector<std::tuple<std::optional<std::string>, std::string, std::string>> cases = {
      {"urgent", "urgent", "高"}, {"high", "high", "高"}, {"low", "low", "低"},           {"medium", "medium", "中"},
      {"HIGH", "medium", "中"},   {"", "medium", "中"},   {std::nullopt, "medium", "中"}, {"High", "medium", "中"},
  };
  for (const auto& [given, priority, label] : cases) {
    NativeCachedTodo todo = make_todo("a", "A", 100);
    todo.priority = given;
    const auto payload = create_native_reminder_payload(todo, kStartKind, 100, kNow);
    EXPECT_EQ(payload.priority, priority) << given.value_or("null");
    EXPECT_EQ(payload.priority_label, label) << given.value_or("null");
  }
}

TEST(ReminderCandidates, DueAdviceDependsOnOpenSubtasks) {
  // Three subtasks, each completed or carrying one of the two optional values, leave the plain due
  // advice; adding a default-constructed subtask switches it to the next-step advice.
  NativeCachedTodo todo = make_todo("a", "A", std::nullopt, std::nullopt, 100);
  todo.subtasks = {NativeTodoSubtask{true, std::nullopt, std::nullopt}, NativeTodoSubtask{false, std::nullopt, 5},
                   NativeTodoSubtask{false, 6, std::nullopt}};
  EXPECT_EQ(build_native_todo_reminder_candidates(todo, kNow)[0].advice, "需要我帮你生成执行清单和行动草稿吗？");
  todo.subtasks.push_back(NativeTodoSubtask{});
  EXPECT_EQ(build_native_todo_reminder_candidates(todo, kNow)[0].advice, "需要我帮你整理下一步执行顺序吗？");
}

TEST(ReminderTimeText, TheDayWordIsRelativeToTheLocalDayOfBuilding) {
  ScopedTimeZone zone("CST-8");
  const int64_t tomorrow_nine = kLocalMidnight + 24 * 3600 + 9 * 3600;
  // Built one minute before the next local midnight, the moment is tomorrow; built one minute
  // after, the same moment is today.
  EXPECT_EQ(reminder_time_text(tomorrow_nine, kLocalMidnight + 24 * 3600 - 60), "明天 09:00") << "built at 23:59";
  EXPECT_EQ(reminder_time_text(tomorrow_nine, kLocalMidnight + 24 * 3600 + 60), "今天 09:00") << "built after midnight";
  EXPECT_EQ(reminder_time_text(kLocalMidnight - 30 * 60, kNow), "昨天 23:30");
  // Two days ahead and five days back fall outside the relative words, so the text gives month and
  // day.
  EXPECT_EQ(reminder_time_text(kLocalMidnight + 2 * 86'400 + 8 * 3600 + 30 * 60, kNow), "12月8日 08:30");
  EXPECT_EQ(reminder_time_text(kLocalMidnight - 5 * 86'400 + 5 * 60, kNow), "12月1日 00:05");
  // The largest int64 moment yields the fixed word instead of a day and time.
  EXPECT_EQ(reminder_time_text(std::numeric_limits<int64_t>::max(), kNow), "现在");
}

TEST(ReminderTimeText, FollowsTheSystemTimeZone) {
  // Shanghai is eight hours ahead of UTC, so one moment reads 01:00 in UTC and 09:00 there.
  const int64_t moment = kLocalMidnight + 9 * 3600;  // 01:00 UTC
  {
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(reminder_time_text(moment, moment), "今天 01:00");
  }
  {
    ScopedTimeZone zone("Asia/Shanghai");
    EXPECT_EQ(reminder_time_text(moment, moment), "今天 09:00");
  }
}

TEST(NextReminderTrigger, TheCatchUpWindowIsExactlyOneDay) {
  ReminderSchedulerPersisted state;
  state.todos = {make_todo("old", "Old", kNow - 86'400)};
  // The window includes its edge, and the overdue start is reported as firing now, not at its past
  // moment.
  EXPECT_EQ(next_native_reminder_trigger_at(state, kNow), kNow) << "86,400 seconds old still fires";
  state.todos = {make_todo("old", "Old", kNow - 86'401)};
  EXPECT_EQ(next_native_reminder_trigger_at(state, kNow), std::nullopt) << "86,401 seconds old never fires";
}

TEST(NextReminderTrigger, IsTheEarliestUntriggeredFutureMomentOfActiveTodosAndSnoozes) {
  ReminderSchedulerPersisted state;
  EXPECT_EQ(next_native_reminder_trigger_at(state, kNow), std::nullopt);

  NativeCachedTodo done = make_todo("done", "Done", kNow + 10);
  done.completed = true;
  state.todos = {make_todo("a", "A", kNow - 60, kNow + 300), done};
  state.triggered_ids = {"a:start:" + std::to_string(kNow - 60)};
  // a's start is already triggered and done is completed, so the answer is a's overdue moment at
  // kNow+300.
  EXPECT_EQ(next_native_reminder_trigger_at(state, kNow), kNow + 300);

  TaskReminderPayload snoozed;
  snoozed.id = "done:snooze:1";
  snoozed.todo_id = "done";
  snoozed.trigger_at = kNow + 30;
  state.snoozed_reminders = {snoozed};
  EXPECT_EQ(next_native_reminder_trigger_at(state, kNow), kNow + 300) << "a snooze of an inactive to-do does not count";
  state.snoozed_reminders[0].todo_id = "a";
  // Once the snooze belongs to the active a, its kNow+30 is earlier than kNow+300 and wins.
  EXPECT_EQ(next_native_reminder_trigger_at(state, kNow), kNow + 30);
}

}  // namespace
}  // namespace quorvel::commands::reminder
