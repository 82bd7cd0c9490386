/*
 * Tests the reminder commands as the page calls them, through a dispatcher that has the reminder
 * commands registered. The tests cover a sync that shows what is due, argument checks that fail
 * before any state changes, and a snooze that stores a shifted copy of a shown reminder.
 */
#include "commands/reminder/reminder_commands.h"

#include <gtest/gtest.h>

#include "command_call.h"
#include "reminder_fixtures.h"

namespace quorvel::commands::reminder {
namespace {

using testing::kNow;
using testing::ReminderFixture;

struct ReminderCommandFixture : ReminderFixture {
  // Registering in the constructor means every test's dispatcher knows both reminder commands, and
  // calls go through the same argument decoding as real page calls.
  ReminderCommandFixture() { register_commands(dispatcher); }

  Result<Json> call(const std::string& command, const Json& arguments) {
    return testing::call_command(dispatcher, app, command, arguments);
  }

  CommandDispatcher dispatcher;
};

// Builds the payload for to-do "a" starting at kNow with kind "start", turned into JSON, so snooze
// calls get a well-formed reminder argument.
Json reminder_json() {
  return to_json(create_native_reminder_payload(testing::make_todo("a", "A", kNow), "start", kNow, kNow));
}

TEST(ReminderCommands, SyncTakesThePagesTodosAndShowsWhatIsDue) {
  ReminderCommandFixture fixture;
  // start_at equals kNow, so the to-do is due at once and the sync sends one batch right away,
  // while page-only keys such as group_id are accepted.
  const Json todos = Json::parse(R"([{"id": "a", "name": "写周报", "start_at": )" + std::to_string(kNow) +
                                 R"(, "priority": "high", "group_id": 3, "reminder": null, "subtasks": []}])");
  EXPECT_EQ(fixture.call("sync_task_reminders", {{"todos", todos}}).value(), Json(nullptr));
  ASSERT_EQ(fixture.batches().size(), 1u);
  EXPECT_EQ(fixture.batches()[0][0]["priorityLabel"], "高");
}

TEST(ReminderCommands, MalformedArgumentsAreRejectedBeforeAnythingChanges) {
  ReminderCommandFixture fixture;
  // Each call breaks one argument: a missing key, a float where an integer is needed, a missing
  // reminder, minutes below zero, and 4294967296, which is one past the largest u32.
  const std::vector<std::pair<std::string, Json>> calls = {
      {"sync_task_reminders", Json::object()},
      {"sync_task_reminders", {{"todos", Json::parse(R"([{"id": "a", "start_at": 1.5}])")}}},
      {"snooze_task_reminder", {{"minutes", 5}}},
      {"snooze_task_reminder", {{"reminder", reminder_json()}, {"minutes", -1}}},
      {"snooze_task_reminder", {{"reminder", reminder_json()}, {"minutes", 4294967296}}},
  };
  const std::vector<std::string> errors = {
      "invalid args `todos` for command `sync_task_reminders`: command sync_task_reminders missing required key todos",
      "invalid args `todos` for command `sync_task_reminders`: invalid type: floating point `1.5`, expected i64",
      "invalid args `reminder` for command `snooze_task_reminder`: command snooze_task_reminder missing required key "
      "reminder",
      "invalid args `minutes` for command `snooze_task_reminder`: invalid value: integer `-1`, expected u32",
      "invalid args `minutes` for command `snooze_task_reminder`: invalid value: integer `4294967296`, expected u32",
  };
  for (std::size_t index = 0; index < calls.size(); ++index) {
    EXPECT_EQ(fixture.call(calls[index].first, calls[index].second).error(), errors[index]);
  }
  // The state file text comes back empty only when no file can be read, so none of the rejected
  // calls wrote one.
  EXPECT_EQ(fixture.state_file_text(), "") << "nothing was written";
}

TEST(ReminderCommands, SnoozeStoresTheCopy) {
  ReminderCommandFixture fixture;
  // The unknown "extra" key is ignored rather than rejected.
  EXPECT_EQ(
      fixture.call("snooze_task_reminder", {{"reminder", reminder_json()}, {"minutes", 10}, {"extra", 1}}).value(),
      Json(nullptr));
  // Ten minutes is 600 seconds, so the stored copy triggers at kNow + 600.
  EXPECT_EQ(fixture.state().snoozed_reminders.at(0).trigger_at, kNow + 600);
}

}  // namespace
}  // namespace quorvel::commands::reminder
