/*
 * Runs the background reminder thread against the fake clock and checks the deadline of each wait
 * it starts. nullopt stands for a wait without a limit. The clock is moved forward to make
 * reminders fall due, and the sent batches are then inspected. Syncs and snoozes must wake the
 * thread so it recomputes its deadline. A poisoned state lock must be logged and retried with a
 * growing pause.
 */
#include <gtest/gtest.h>

#include "commands/reminder/scheduler_thread.h"
#include "commands/reminder/sync_and_snooze.h"
#include "log_capture.h"
#include "reminder_fixtures.h"

namespace quorvel::commands::reminder {
namespace {

using helpers::from_unix_seconds;
using testing::kNow;
using testing::make_todo;
using testing::ReminderFixture;

// The scheduler starts from this state, as if it had been loaded from disk.
ReminderSchedulerPersisted with_todos(std::vector<NativeCachedTodo> todos) {
  ReminderSchedulerPersisted state;
  state.todos = std::move(todos);
  return state;
}

// "recent" fell due 600 seconds before start-up and is shown, while "old", 25 hours back, is past
// the one-day limit and skipped.
TEST(ReminderSchedulerThread, ShowsWhatFellDueBeforeStartUpAndNothingOlderThanADay) {
  ReminderFixture fixture(kNow,
                          with_todos({make_todo("recent", "R", kNow - 600), make_todo("old", "O", kNow - 25 * 3600)}));
  auto thread = start_native_reminder_scheduler(fixture.app, fixture.scheduler);
  EXPECT_EQ(fixture.clock->await_wait(0), std::nullopt) << "nothing else pending: waits without a limit";
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(ReminderFixture::ids(fixture.batches()[0]),
            std::vector<std::string>{"recent:start:" + std::to_string(kNow - 600)});
}

// The start is 90 seconds ahead and the due time an hour ahead, so the thread wakes at each in
// turn and sends one batch each time.
TEST(ReminderSchedulerThread, SleepsExactlyUntilTheNextOccurrence) {
  ReminderFixture fixture(kNow, with_todos({make_todo("a", "A", kNow + 90, kNow + 3600)}));
  auto thread = start_native_reminder_scheduler(fixture.app, fixture.scheduler);
  EXPECT_EQ(fixture.clock->await_wait(0), from_unix_seconds(kNow + 90));

  fixture.clock->set_seconds(kNow + 89);
  // At kNow + 89 the wait count stays at one, so moving the clock before the deadline does not end
  // the wait.
  EXPECT_EQ(fixture.clock->wait_count(), 1u) << "no wake before the moment";
  fixture.clock->set_seconds(kNow + 90);
  EXPECT_EQ(fixture.clock->await_wait(1), from_unix_seconds(kNow + 3600));
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(fixture.batches()[0][0]["kind"], "start");

  fixture.clock->set_seconds(kNow + 3600);
  EXPECT_EQ(fixture.clock->await_wait(2), std::nullopt);
  ASSERT_EQ(fixture.batches().size(), 2u);
  EXPECT_EQ(fixture.batches()[1][0]["kind"], "overdue");
}

TEST(ReminderSchedulerThread, WaitsAtLeastOneSecond) {
  ReminderFixture fixture(kNow, with_todos({make_todo("a", "A", kNow + 1)}));
  // The clock reads kNow + 0.4 s and the start is 0.6 s away, yet the wait lasts a full second and
  // ends at kNow + 1.4 s.
  fixture.clock->set(from_unix_seconds(kNow) + std::chrono::milliseconds(400));
  auto thread = start_native_reminder_scheduler(fixture.app, fixture.scheduler);
  EXPECT_EQ(fixture.clock->await_wait(0), from_unix_seconds(kNow + 1) + std::chrono::milliseconds(400));
}

TEST(ReminderSchedulerThread, ASyncOrSnoozeWakesItForTheNewMoment) {
  ReminderFixture fixture;
  auto thread = start_native_reminder_scheduler(fixture.app, fixture.scheduler);
  EXPECT_EQ(fixture.clock->await_wait(0), std::nullopt);

  // Sync adds a start 30 seconds ahead, and the thread's unlimited wait is replaced by one ending
  // then.
  ASSERT_TRUE(sync_task_reminders(fixture.app, fixture.scheduler, {make_todo("a", "A", kNow + 30)}).ok());
  EXPECT_EQ(fixture.clock->await_wait(1), from_unix_seconds(kNow + 30));

  fixture.clock->set_seconds(kNow + 30);
  EXPECT_EQ(fixture.clock->await_wait(2), std::nullopt);
  ASSERT_EQ(fixture.batches().size(), 1u);
  const auto shown = read_task_reminder_payload(fixture.batches()[0][0]);
  ASSERT_TRUE(shown.ok());
  // Snoozing the shown reminder for 10 minutes makes the next wait end at kNow + 630.
  ASSERT_TRUE(snooze_task_reminder(fixture.app, fixture.scheduler, shown.value(), 10).ok());
  EXPECT_EQ(fixture.clock->await_wait(3), from_unix_seconds(kNow + 30 + 600));
}

TEST(ReminderSchedulerThread, ASyncOrSnoozeThatCannotWriteTheStateStillWakesIt) {
  ReminderFixture fixture;
  auto thread = start_native_reminder_scheduler(fixture.app, fixture.scheduler);
  EXPECT_EQ(fixture.clock->await_wait(0), std::nullopt);
  fixture.block_state_file_writes();

  // The command reports the failed write, but the scheduler's state is updated and the thread is
  // woken anyway.
  EXPECT_FALSE(sync_task_reminders(fixture.app, fixture.scheduler, {make_todo("a", "A", kNow + 30)}).ok());
  EXPECT_EQ(fixture.clock->await_wait(1), from_unix_seconds(kNow + 30));

  fixture.clock->set_seconds(kNow + 30);
  EXPECT_EQ(fixture.clock->await_wait(2), std::nullopt);
  ASSERT_EQ(fixture.batches().size(), 1u);
  const auto shown = read_task_reminder_payload(fixture.batches()[0][0]);
  ASSERT_TRUE(shown.ok());
  EXPECT_FALSE(snooze_task_reminder(fixture.app, fixture.scheduler, shown.value(), 10).ok());
  EXPECT_EQ(fixture.clock->await_wait(3), from_unix_seconds(kNow + 30 + 600));
}

TEST(ReminderSchedulerThread, APoisonedLockIsLoggedAndThePassesBackOff) {
  testing::LogCapture capture;
  ReminderFixture fixture;
  fixture.scheduler.state->poison();
  auto thread = start_native_reminder_scheduler(fixture.app, fixture.scheduler);
  // The first pass fails on the poisoned lock and retries after 1 second; the next pause is 2
  // seconds, ending at kNow + 3.
  EXPECT_EQ(fixture.clock->await_wait(0), from_unix_seconds(kNow + 1));
  fixture.clock->set_seconds(kNow + 1);
  EXPECT_EQ(fixture.clock->await_wait(1), from_unix_seconds(kNow + 3)) << "the pause doubles";
  // Stopping the thread first means the log is read only after the thread has finished writing to
  // it.
  thread.stop();
  const std::string log = capture.text();
  EXPECT_NE(log.find("[quorvel_tandrel_lib::commands::reminder][error] [task-reminder] background check failed: "
                     "poisoned lock: another task failed inside"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[task-reminder] scheduler state lock failed: poisoned lock: another task failed inside"),
            std::string::npos)
      << log;
}

TEST(ReminderSchedulerThread, ALockPoisonedDuringTheWaitIsLogged) {
  testing::LogCapture capture;
  ReminderFixture fixture;
  auto thread = start_native_reminder_scheduler(fixture.app, fixture.scheduler);
  EXPECT_EQ(fixture.clock->await_wait(0), std::nullopt);
  {
    // The lock is poisoned while held and then released, so the thread finds it poisoned when
    // woken from its wait.
    auto held = fixture.scheduler.state->hold_mutex();
    fixture.scheduler.state->poison();
  }
  fixture.scheduler.wake->notify_all();
  // Waiting for the next wait means the failed wait has been handled before the thread is stopped.
  fixture.clock->await_wait(1);
  thread.stop();
  EXPECT_NE(capture.text().find("[task-reminder] scheduler wait failed: poisoned lock: another task failed inside"),
            std::string::npos)
      << capture.text();
}

}  // namespace
}  // namespace quorvel::commands::reminder
