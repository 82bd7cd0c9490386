/*
 * Drives the reminder scheduler end to end through ReminderFixture, which supplies a fake app with
 * windows and monitors, a settable clock and a state file. sync_task_reminders stores a new to-do
 * list and runs a check. check_native_task_reminders shows every due, untriggered occurrence as
 * one batch in the reminder window and records each id as triggered. snooze_task_reminder stores a
 * copy that fires later. The tests pin the one-day catch-up window and the caps on remembered ids,
 * active and snoozed reminders. They also cover a failed window or state write, and a poisoned
 * state lock.
 */
#include "commands/reminder/reminder_check.h"

#include <gtest/gtest.h>

#include "commands/reminder/sync_and_snooze.h"
#include "log_capture.h"
#include "reminder_fixtures.h"

namespace quorvel::commands::reminder {
namespace {

using testing::kNow;
using testing::make_todo;
using testing::ReminderFixture;

std::string id_of(const std::string& todo, std::string_view kind, int64_t at) {
  return todo + ":" + std::string(kind) + ":" + std::to_string(at);
}

TEST(ReminderCheck, TodosDueInTheSameSecondComeInOneBatchInListOrder) {
  ReminderFixture fixture;
  // later is still in the future and is left out. The rest come by trigger time, and b and a, due
  // in the same second, keep their list order rather than id order.
  const std::vector<NativeCachedTodo> todos = {make_todo("later", "L", kNow + 5), make_todo("b", "B", kNow - 10),
                                               make_todo("a", "A", kNow - 10), make_todo("early", "E", kNow - 20)};
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, todos).ok());
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(ReminderFixture::ids(fixture.batches()[0]),
            (std::vector<std::string>{id_of("early", "start", kNow - 20), id_of("b", "start", kNow - 10),
                                      id_of("a", "start", kNow - 10)}));
  // Showing a batch opens the window named task-reminder and makes it visible.
  const auto window = fixture.app.fake_window("task-reminder");
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->visible);
}

TEST(ReminderCheck, SyncingTheSameListTwiceShowsNothingTheSecondTime) {
  ReminderFixture fixture;
  // Start and overdue are both past, so the first sync shows two; the second finds both ids
  // triggered and shows nothing.
  const std::vector<NativeCachedTodo> todos = {make_todo("a", "A", kNow - 60, kNow - 30)};
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, todos).ok());
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, todos).ok());
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(fixture.batches()[0].size(), 2u);
  const auto state = fixture.state();
  EXPECT_EQ(state.triggered_ids,
            (std::vector<std::string>{id_of("a", "start", kNow - 60), id_of("a", "overdue", kNow - 30)}));
  EXPECT_EQ(state.active_reminders.size(), 2u);
  // The file on disk, not only the state in memory, must hold the two ids.
  EXPECT_EQ(Json::parse(fixture.state_file_text())["triggered_ids"].size(), 2u) << "the state was written";
}

TEST(ReminderCheck, TheCatchUpWindowReachesBackExactlyOneDay) {
  ReminderFixture fixture;
  // At 86,401 seconds old, the first to-do is one past the window; at exactly 86,400 seconds, the
  // second is on its edge and still shown.
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler,
                                  {make_todo("old", "Old", kNow - 86'401), make_todo("edge", "Edge", kNow - 86'400)})
                  .ok());
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(ReminderFixture::ids(fixture.batches()[0]),
            std::vector<std::string>{id_of("edge", "start", kNow - 86'400)});
}

TEST(ReminderCheck, BlankTodosAreDroppedByTheSyncAndNeverRemind) {
  ReminderFixture fixture;
  // A record is dropped when its title or id trims to nothing; the ideographic space U+3000 counts
  // as whitespace, while the spaced id and title of c are kept.
  ASSERT_TRUE(sync_task_reminders(
                  fixture.app, fixture.scheduler,
                  {make_todo("a", " \t\u3000", kNow), make_todo("  ", "B", kNow), make_todo(" c ", " C ", kNow)})
                  .ok());
  const auto state = fixture.state();
  ASSERT_EQ(state.todos.size(), 1u);
  EXPECT_EQ(state.todos[0].id, " c ") << "kept records are stored untrimmed";
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(ReminderFixture::ids(fixture.batches()[0]), std::vector<std::string>{id_of(" c ", "start", kNow)});
}

TEST(ReminderCheck, NothingDueAndNothingLostWritesNothing) {
  ReminderFixture fixture;
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  // With nothing to show and nothing to drop, the state file is left unwritten and no batch
  // appears.
  EXPECT_EQ(fixture.state_file_text(), "");
  EXPECT_TRUE(fixture.batches().empty());
}

TEST(ReminderCheck, AFailedWindowKeepsTheOccurrencesTriggered) {
  ReminderFixture fixture;
  // With no monitors the window cannot be placed, so the sync returns that error.
  fixture.app.monitor_list.clear();
  const auto synced = sync_task_reminders(fixture.app, fixture.scheduler, {make_todo("a", "A", kNow)});
  ASSERT_FALSE(synced.ok());
  EXPECT_EQ(synced.error(), "No monitor available for reminder window.");
  // The id is recorded as triggered even though showing failed, so the next check does not offer
  // it again.
  EXPECT_EQ(fixture.state().triggered_ids, std::vector<std::string>{id_of("a", "start", kNow)});
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  EXPECT_EQ(fixture.batches().size(), 1u) << "not offered again";
}

TEST(ReminderCheck, AStateFileThatCannotBeWrittenStillShowsWhatIsDueAndIsLogged) {
  testing::LogCapture log;
  ReminderSchedulerPersisted initial;
  initial.todos = {make_todo("a", "A", kNow)};
  ReminderFixture fixture(kNow, initial);
  // Blocked writes make the save after the check fail, yet the check still succeeds and only logs
  // the failure.
  fixture.block_state_file_writes();
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(ReminderFixture::ids(fixture.batches()[0]), std::vector<std::string>{id_of("a", "start", kNow)});
  EXPECT_TRUE(fixture.app.fake_window("task-reminder")->visible);
  // The state held in memory still marks the id triggered, so a later check in this run will not
  // show it again.
  EXPECT_EQ(fixture.state().triggered_ids, std::vector<std::string>{id_of("a", "start", kNow)});
  EXPECT_NE(log.text().find("[task-reminder] write state after check failed: failed to create"), std::string::npos)
      << log.text();
}

TEST(ReminderCheck, ASyncThatCannotWriteTheStateStillShowsWhatIsDueAndReportsTheWrite) {
  ReminderFixture fixture;
  fixture.block_state_file_writes();
  // Unlike a check, a sync reports the failed write as its error, yet the due reminder is still
  // shown and the list kept in memory.
  const auto synced = sync_task_reminders(fixture.app, fixture.scheduler, {make_todo("a", "A", kNow)});
  ASSERT_FALSE(synced.ok());
  EXPECT_NE(synced.error().find("failed to create"), std::string::npos) << synced.error();
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(fixture.state().todos.size(), 1u);
}

TEST(ReminderCheck, AfterMoreThanFiveHundredOldOccurrencesTheOldestIdIsGone) {
  ReminderSchedulerPersisted initial;
  // 500 ids triggered at second 1000, far outside the catch-up window, fill the list to its cap.
  for (int index = 0; index < 500; ++index)
    initial.triggered_ids.push_back(id_of("old" + std::to_string(index), "start", 1000));
  ReminderFixture fixture(kNow, initial);
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, {make_todo("new", "N", kNow)}).ok());
  const auto state = fixture.state();
  ASSERT_EQ(state.triggered_ids.size(), 500u);
  // The new id pushes out the oldest, old0, keeping the count at 500.
  EXPECT_EQ(state.triggered_ids.front(), id_of("old1", "start", 1000));
  EXPECT_EQ(state.triggered_ids.back(), id_of("new", "start", kNow));
}

TEST(ReminderCheck, MoreThanFiveHundredOccurrencesInOneDayAreEachShownOnce) {
  ReminderFixture fixture;
  std::vector<NativeCachedTodo> todos;
  // Start times run from kNow-600 to kNow-1, all inside the window and more than the 500-id cap.
  for (int index = 0; index < 600; ++index)
    todos.push_back(make_todo("t" + std::to_string(index), "T", kNow - 600 + index));
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, todos).ok());
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(fixture.batches()[0].size(), 600u);
  // Ids inside the window may exceed 500 so none is shown twice, while the active list is capped
  // at 100.
  EXPECT_EQ(fixture.state().triggered_ids.size(), 600u) << "ids inside the catch-up window are kept";
  EXPECT_EQ(fixture.state().active_reminders.size(), 100u);

  for (int64_t hours : {1, 12, 24}) {
    // Occurrences still inside the window are blocked by their kept ids and older ones by the
    // window itself, so no batch is added.
    fixture.clock->set_seconds(kNow + hours * 3600 - 1);
    ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, todos).ok());
    EXPECT_EQ(fixture.batches().size(), 1u) << "shown again after " << hours << " h";
  }
  // Once the occurrences have left the window, a new one brings the list back to its limit.
  fixture.clock->set_seconds(kNow + 86'401);
  todos.push_back(make_todo("fresh", "F", kNow + 86'401));
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, todos).ok());
  ASSERT_EQ(fixture.batches().size(), 2u);
  EXPECT_EQ(ReminderFixture::ids(fixture.batches()[1]),
            std::vector<std::string>{id_of("fresh", "start", kNow + 86'401)});
  EXPECT_EQ(fixture.state().triggered_ids.size(), 500u);
}

TEST(ReminderCheck, OldShownRemindersAgeOutOfTheActiveList) {
  ReminderFixture fixture;
  // a starts now and is overdue a day later, so the second sync at kNow+86400 shows the overdue
  // reminder as the second batch.
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, {make_todo("a", "A", kNow, kNow + 86'400)}).ok());
  fixture.clock->set_seconds(kNow + 86'400);
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, {make_todo("a", "A", kNow, kNow + 86'400)}).ok());
  fixture.clock->set_seconds(kNow + 86'401);
  // Now the first reminder is over a day old, but this check shows nothing, so the active list
  // still keeps both.
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  const auto state = fixture.state();
  EXPECT_EQ(fixture.batches().size(), 2u);
  ASSERT_EQ(state.active_reminders.size(), 2u) << "only a check that shows something trims the list";
}

// Shows the to-do through a sync and parses the first entry of the newest batch back into a
// payload.
TaskReminderPayload shown_reminder(ReminderFixture& fixture, const NativeCachedTodo& todo) {
  EXPECT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, {todo}).ok());
  const auto payload = read_task_reminder_payload(fixture.batches().back()[0]);
  EXPECT_TRUE(payload.ok());
  return payload.value();
}

TEST(ReminderSnooze, ZeroMinutesCountsAsOneAndTheCopyFiresOnce) {
  ReminderFixture fixture;
  const NativeCachedTodo todo = make_todo("a", "A", kNow);
  const TaskReminderPayload reminder = shown_reminder(fixture, todo);
  // Zero minutes is raised to one, so the copy fires at kNow+60 and its id carries the snooze
  // second.
  ASSERT_TRUE(snooze_task_reminder(fixture.app, fixture.scheduler, reminder, 0).ok());
  auto state = fixture.state();
  ASSERT_EQ(state.snoozed_reminders.size(), 1u);
  const TaskReminderPayload& copy = state.snoozed_reminders[0];
  EXPECT_EQ(copy.id, "a:snooze:" + std::to_string(kNow));
  EXPECT_EQ(copy.trigger_at, kNow + 60);
  EXPECT_EQ(copy.time, "1分钟后");
  EXPECT_EQ(copy.label, reminder.label);
  EXPECT_EQ(copy.kind, "start");
  EXPECT_EQ(state.triggered_ids, std::vector<std::string>{reminder.id}) << "the original stays triggered";

  // At 59 seconds nothing fires. At 60 the copy shows once and leaves the snoozed list, so another
  // check at that second adds nothing.
  fixture.clock->set_seconds(kNow + 59);
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  EXPECT_EQ(fixture.batches().size(), 1u);
  fixture.clock->set_seconds(kNow + 60);
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  ASSERT_EQ(fixture.batches().size(), 2u);
  EXPECT_EQ(ReminderFixture::ids(fixture.batches()[1]), std::vector<std::string>{copy.id});
  EXPECT_TRUE(fixture.state().snoozed_reminders.empty());
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  EXPECT_EQ(fixture.batches().size(), 2u);
}

TEST(ReminderSnooze, SnoozingAgainReplacesTheCopyByIdAndByTodoAndKind) {
  ReminderFixture fixture;
  const TaskReminderPayload reminder = shown_reminder(fixture, make_todo("a", "A", kNow));
  ASSERT_TRUE(snooze_task_reminder(fixture.app, fixture.scheduler, reminder, 10).ok());
  fixture.clock->set_seconds(kNow + 5);
  // The second snooze, made at kNow+5 for thirty minutes, replaces the first as the same to-do and
  // kind, leaving one copy at kNow+5+1800.
  ASSERT_TRUE(snooze_task_reminder(fixture.app, fixture.scheduler, reminder, 30).ok());
  auto state = fixture.state();
  ASSERT_EQ(state.snoozed_reminders.size(), 1u);
  EXPECT_EQ(state.snoozed_reminders[0].trigger_at, kNow + 5 + 1800);
  EXPECT_EQ(state.snoozed_reminders[0].time, "30分钟后");

  // Snoozing the snoozed copy replaces it too.
  fixture.clock->set_seconds(kNow + 6);
  // The copy's id matches the stored one, so it is replaced, and the new copy's id carries the
  // second kNow+6.
  ASSERT_TRUE(snooze_task_reminder(fixture.app, fixture.scheduler, state.snoozed_reminders[0], 5).ok());
  state = fixture.state();
  ASSERT_EQ(state.snoozed_reminders.size(), 1u);
  EXPECT_EQ(state.snoozed_reminders[0].id, "a:snooze:" + std::to_string(kNow + 6));
  EXPECT_NE(fixture.state_file_text().find("5分钟后"), std::string::npos) << "the snooze was written";
}

TEST(ReminderSnooze, KeepsTheLatestHundred) {
  ReminderFixture fixture;
  std::vector<NativeCachedTodo> todos;
  // All 101 to-dos are due in the future, so the sync shows nothing, and each is then snoozed in
  // turn.
  for (int index = 0; index < 101; ++index) todos.push_back(make_todo("t" + std::to_string(index), "T", kNow + 1000));
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, todos).ok());
  for (const NativeCachedTodo& todo : todos) {
    ASSERT_TRUE(snooze_task_reminder(fixture.app, fixture.scheduler,
                                     create_native_reminder_payload(todo, "start", kNow + 1000, kNow), 5)
                    .ok());
  }
  const auto state = fixture.state();
  // The cap of 100 drops the oldest snooze, t0, and keeps t1 to t100 in the order they were
  // snoozed.
  ASSERT_EQ(state.snoozed_reminders.size(), 100u);
  EXPECT_EQ(state.snoozed_reminders.front().todo_id, "t1");
  EXPECT_EQ(state.snoozed_reminders.back().todo_id, "t100");
}

TEST(ReminderSnooze, CompletingTheTodoRemovesItsWaitingCopy) {
  ReminderFixture fixture;
  NativeCachedTodo todo = make_todo("a", "A", kNow);
  const TaskReminderPayload reminder = shown_reminder(fixture, todo);
  ASSERT_TRUE(snooze_task_reminder(fixture.app, fixture.scheduler, reminder, 10).ok());
  todo.completed = true;
  // Syncing the completed to-do drops its snoozed copy and active reminder, but its triggered id
  // stays so the start is not shown again.
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, {todo}).ok());
  const auto state = fixture.state();
  EXPECT_TRUE(state.snoozed_reminders.empty());
  EXPECT_TRUE(state.active_reminders.empty());
  EXPECT_EQ(state.triggered_ids.size(), 1u) << "triggered ids stay";
  fixture.clock->set_seconds(kNow + 3600);
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  EXPECT_EQ(fixture.batches().size(), 1u) << "the copy never fires";
}

TEST(ReminderSnooze, ASnoozeOverdueByDaysStillFiresAtTheNextCheck) {
  ReminderFixture fixture;
  const TaskReminderPayload reminder = shown_reminder(fixture, make_todo("a", "A", kNow));
  ASSERT_TRUE(snooze_task_reminder(fixture.app, fixture.scheduler, reminder, 10).ok());
  // Three days is well past the catch-up window, yet the snoozed copy still fires at the next
  // check.
  fixture.clock->set_seconds(kNow + 3 * 86'400);
  ASSERT_TRUE(check_native_task_reminders(fixture.app, fixture.scheduler).ok());
  EXPECT_EQ(fixture.batches().size(), 2u);
}

TEST(ReminderLock, APoisonedStateLockFailsEveryOperation) {
  ReminderFixture fixture;
  try {
    // The exception leaves this scope while the guard from lock() is alive, which marks the state
    // as poisoned for every later operation.
    auto locked = fixture.scheduler.state->lock();
    ASSERT_TRUE(locked.ok());
    locked.value()->todos.push_back(make_todo("half", "written"));
    throw std::runtime_error("a task failed while holding the lock");
  } catch (const std::runtime_error&) {
  }
  const std::string poisoned = "poisoned lock: another task failed inside";
  EXPECT_EQ(sync_task_reminders(fixture.app, fixture.scheduler, {}).error(), poisoned);
  EXPECT_EQ(snooze_task_reminder(fixture.app, fixture.scheduler, TaskReminderPayload{}, 1).error(), poisoned);
  EXPECT_EQ(check_native_task_reminders(fixture.app, fixture.scheduler).error(), poisoned);
}

}  // namespace
}  // namespace quorvel::commands::reminder
