/*
 * Tests how reminder records are read from JSON and how the persisted scheduler state is stored on
 * disk. Reading checks types strictly: one bad field rejects the whole input, unknown keys are
 * skipped and missing known keys take defaults. The file tests check the exact text layout, writes
 * skipped when nothing changed, damaged files moved aside with one log record, and a failed write
 * leaving the old file whole. Each file test gets a fresh fixture, so its data folder starts
 * empty.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "log_capture.h"
#include "reminder_fixtures.h"

namespace quorvel::commands::reminder {
namespace {

using testing::ReminderFixture;

// Json::parse throws on text that is not JSON, so this helper only suits tests that feed valid
// JSON and check decoding.
Result<ReminderSchedulerPersisted> read_text(const std::string& text) {
  return read_reminder_scheduler_persisted(Json::parse(text));
}

TEST(ReminderRecords, AnEmptyObjectIsTheEmptyState) {
  const auto state = read_text("{}");
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_TRUE(state.value().todos.empty());
  EXPECT_TRUE(state.value().triggered_ids.empty());
  EXPECT_TRUE(state.value().snoozed_reminders.empty());
  EXPECT_TRUE(state.value().active_reminders.empty());
}

// None of the keys here are known, so every field takes its default, and a to-do with no
// completion or deletion mark still counts as active.
TEST(ReminderRecords, ATodoWithoutKnownKeysTakesEveryDefaultAndUnknownKeysAreSkipped) {
  const auto todos = read_native_cached_todos(Json::parse(R"([{"title": "x", "tags": [1, 2], "group": {"a": 1}}])"));
  ASSERT_TRUE(todos.ok()) << todos.error();
  const NativeCachedTodo& todo = todos.value().at(0);
  EXPECT_EQ(todo.id, "");
  EXPECT_EQ(todo.name, "");
  EXPECT_FALSE(todo.completed);
  EXPECT_FALSE(todo.start_at || todo.due_at || todo.completed_at || todo.deleted_at || todo.reminder);
  EXPECT_TRUE(todo.subtasks.empty());
  EXPECT_TRUE(is_active(todo));
}

// A null reminder leaves no reminder at all, while a reminder whose remind_at is null keeps the
// object and its method.
TEST(ReminderRecords, ANullReminderAndANullReminderTimeBothMeanNoReminderTime) {
  const auto todos = read_native_cached_todos(Json::parse(
      R"([{"id": "a", "name": "A", "reminder": null}, {"id": "b", "name": "B", "reminder": {"method": "app", "remind_at": null}}])"));
  ASSERT_TRUE(todos.ok()) << todos.error();
  EXPECT_FALSE(todos.value()[0].reminder);
  ASSERT_TRUE(todos.value()[1].reminder);
  EXPECT_FALSE(todos.value()[1].reminder->remind_at);
  EXPECT_EQ(todos.value()[1].reminder->method, "app");
}

TEST(ReminderRecords, ABadValueAnywhereRejectsTheWholeInput) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"start_at": 1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"start_at": "1700000000"})", "invalid type: string \"1700000000\", expected i64"},
      {R"({"due_at": 9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"completed": null})", "invalid type: null, expected a boolean"},
      {R"({"id": 7})", "invalid type: integer `7`, expected a string"},
      {R"({"reminder": {"remind_at": 2.0}})", "invalid type: floating point `2.0`, expected i64"},
      {R"({"subtasks": [{"completed_at": "x"}]})", "invalid type: string \"x\", expected i64"},
      {R"({"subtasks": {}})", "invalid type: map, expected a sequence"},
  };
  for (const auto& [todo, message] : cases) {
    // Each bad to-do comes after a valid one, so the test shows that a later bad entry fails the
    // whole list instead of being dropped alone.
    const auto read = read_native_cached_todos(Json::parse("[{\"id\": \"ok\"}, " + todo + "]"));
    ASSERT_FALSE(read.ok()) << todo;
    EXPECT_EQ(read.error(), message) << todo;
  }
  // Only type and range are checked, so a negative time such as -5 is kept as it is.
  const auto negative = read_native_cached_todos(Json::parse(R"([{"start_at": -5}])"));
  ASSERT_TRUE(negative.ok());
  EXPECT_EQ(negative.value()[0].start_at, -5);
}

// The payload round-trips to the same JSON, and removing the single key priorityLabel makes the
// read fail with its name in the message.
TEST(ReminderRecords, APayloadNeedsAllTenKeys) {
  Json payload = {{"id", "a:start:1"},    {"todoId", "a"}, {"kind", "start"},      {"label", "任务开始"},
                  {"time", "今天 09:00"}, {"title", "A"},  {"priority", "medium"}, {"priorityLabel", "中"},
                  {"advice", "…"},        {"triggerAt", 1}};
  const auto read = read_task_reminder_payload(payload);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(to_json(read.value()), payload);
  payload.erase("priorityLabel");
  const auto missing = read_task_reminder_payload(payload);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "missing field `priorityLabel`");
}

// display_status "done" alone leaves the to-do active; setting completed_at or deleted_at makes it
// inactive.
TEST(ReminderRecords, ActivityLooksAtDeletionAndBothCompletionMarksOnly) {
  NativeCachedTodo todo = testing::make_todo("a", "A");
  todo.display_status = "done";
  EXPECT_TRUE(is_active(todo));
  todo.completed_at = 5;
  EXPECT_FALSE(is_active(todo)) << "completed_at alone makes a to-do inactive";
  todo.completed_at.reset();
  todo.deleted_at = 5;
  EXPECT_FALSE(is_active(todo));
}

// The empty state is written as its four lists in a fixed order, with a two-space indent and no
// newline at the end.
TEST(ReminderStateFile, TheEmptyStateIsWrittenWithFourKeysTwoSpacesAndNoTrailingNewline) {
  ReminderFixture fixture;
  ASSERT_TRUE(write_native_reminder_state(fixture.app, {}).ok());
  EXPECT_EQ(
      fixture.state_file_text(),
      "{\n  \"todos\": [],\n  \"triggered_ids\": [],\n  \"snoozed_reminders\": [],\n  \"active_reminders\": []\n}");
}

TEST(ReminderStateFile, WritesEveryKeyInOrderAndReadsItBack) {
  ReminderFixture fixture;
  ReminderSchedulerPersisted state;
  NativeCachedTodo todo = testing::make_todo("a", "写周报", 100, 200, 150);
  // The subtask's fields are written as completed, completed_at and deleted_at, and an empty
  // deleted_at becomes an explicit null.
  todo.subtasks.push_back(NativeTodoSubtask{true, 120, std::nullopt});
  state.todos.push_back(todo);
  state.triggered_ids = {"a:start:100"};
  ASSERT_TRUE(write_native_reminder_state(fixture.app, state).ok());
  const Json written = Json::parse(fixture.state_file_text());
  std::vector<std::string> keys;
  for (const auto& [key, value] : written["todos"][0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "display_status", "priority", "completed", "completed_at",
                                            "deleted_at", "start_at", "due_at", "reminder", "subtasks"}));
  EXPECT_EQ(written["todos"][0]["reminder"].dump(), R"({"method":"app","remind_at":150})");
  EXPECT_EQ(written["todos"][0]["subtasks"][0].dump(), R"({"completed":true,"completed_at":120,"deleted_at":null})");

  // Comparing the state texts checks every field of the read-back state at once.
  const ReminderSchedulerPersisted read = read_native_reminder_state(fixture.app);
  EXPECT_EQ(native_reminder_state_text(read), native_reminder_state_text(state));
}

// Quotes, a newline, a tab, an emoji, a negative time, an empty reminder and the snoozed and
// active lists all go through the state text.
TEST(ReminderStateFile, TheStateTextIsTheJsonLibrarysOwnTwoSpaceText) {
  ReminderSchedulerPersisted state;
  NativeCachedTodo quoted = testing::make_todo("a", "写\"周报\"\n第二行\t🎉", 100, 200, 150);
  quoted.display_status = "todo";
  quoted.priority = "high";
  quoted.subtasks = {NativeTodoSubtask{true, 120, std::nullopt}, NativeTodoSubtask{false, std::nullopt, 130}};
  NativeCachedTodo bare = testing::make_todo("b", "B");
  bare.completed = true;
  bare.reminder = NativeTodoReminder{std::nullopt, std::nullopt};
  state.todos = {quoted, bare, testing::make_todo("c", "C", -5)};
  state.triggered_ids = {"a:start:100", "b:due:7"};
  state.snoozed_reminders = {
      TaskReminderPayload{"a:snooze:9", "a", "start", "开始", "5分钟后", "写周报", "high", "高", "", 9}};
  state.active_reminders = state.snoozed_reminders;
  const std::string text = native_reminder_state_text(state);
  // Parsing the text and dumping it with indent 2 gives the same string, so the writer adds no
  // formatting of its own.
  EXPECT_EQ(Json::parse(text).dump(2), text);
}

TEST(ReminderStateFile, AnUnchangedStateIsNotWrittenAgainUnlessTheFileChangedSince) {
  ReminderFixture fixture;
  const auto path = fixture.app.data_dir / "task-reminder-state.json";
  // Every write replaces the file by a new one, so the file's identity tells a write apart.
  const auto identity = [&] {
    // The inode number identifies the file, and 0 stands for a missing file.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
  };
  ReminderSchedulerPersisted state;
  state.todos.push_back(testing::make_todo("a", "写周报", 100, 200, 150));
  ASSERT_TRUE(write_native_reminder_state(fixture.app, state).ok());
  const auto first = identity();
  ASSERT_TRUE(write_native_reminder_state(fixture.app, state).ok());
  // The inode is unchanged, so the second write of an identical state was skipped.
  EXPECT_EQ(identity(), first);

  // Once the file is deleted, the same state is written again, so the skip depends on the file
  // still being there.
  std::filesystem::remove(path);
  ASSERT_TRUE(write_native_reminder_state(fixture.app, state).ok());
  EXPECT_EQ(native_reminder_state_text(read_native_reminder_state(fixture.app)), native_reminder_state_text(state));

  // Other content written in between also causes a rewrite, restoring the state.
  ASSERT_TRUE(helpers::write_file_atomically(path, R"({"triggered_ids": ["x:start:1"]})").ok());
  ASSERT_TRUE(write_native_reminder_state(fixture.app, state).ok());
  EXPECT_EQ(native_reminder_state_text(read_native_reminder_state(fixture.app)), native_reminder_state_text(state));

  // A changed name changes the text, so the file is replaced and gets a new inode.
  state.todos.front().name = "写月报";
  const auto before = identity();
  ASSERT_TRUE(write_native_reminder_state(fixture.app, state).ok());
  EXPECT_NE(identity(), before);
  EXPECT_EQ(read_native_reminder_state(fixture.app).todos.front().name, "写月报");
}

TEST(ReminderStateFile, ExtraKeysLoadAndAreGoneAfterTheNextWrite) {
  ReminderFixture fixture;
  std::filesystem::create_directories(fixture.app.data_dir);
  // An unknown "version" key and trailing whitespace after the object are both accepted on read.
  ASSERT_TRUE(helpers::write_file_atomically(fixture.app.data_dir / "task-reminder-state.json",
                                             R"({"version": 3, "triggered_ids": ["x:start:1"]})"
                                             "\n\t ")
                  .ok());
  const ReminderSchedulerPersisted read = read_native_reminder_state(fixture.app);
  EXPECT_EQ(read.triggered_ids, std::vector<std::string>{"x:start:1"});
  ASSERT_TRUE(write_native_reminder_state(fixture.app, read).ok());
  // The next write emits only the four known keys, so the unknown key is dropped from the file.
  EXPECT_EQ(fixture.state_file_text().find("version"), std::string::npos);
}

TEST(ReminderStateFile, AnythingUnreadableGivesTheEmptyState) {
  // The unreadable contents are: empty text, non-JSON, a float time, trailing text after the
  // object, an array instead of an object, a UTF-8 byte-order mark before the object, and a byte
  // that is not valid UTF-8.
  const std::vector<std::string> contents = {
      "",
      "not json",
      R"({"todos": [{"start_at": 1.5}]})",
      R"({"triggered_ids": []} x)",
      "[]",
      "\xEF\xBB\xBF{\"triggered_ids\": [\"a\"]}",
      "{\"triggered_ids\": [\"\xFF\"]}",
  };
  for (const std::string& content : contents) {
    // A fresh fixture for each content keeps one case's moved-aside file from affecting the next.
    ReminderFixture fixture;
    std::filesystem::create_directories(fixture.app.data_dir);
    ASSERT_TRUE(helpers::write_file_atomically(fixture.app.data_dir / "task-reminder-state.json", content).ok());
    EXPECT_EQ(native_reminder_state_text(read_native_reminder_state(fixture.app)),
              native_reminder_state_text(ReminderSchedulerPersisted{}))
        << content;
  }
  // A missing file also gives the empty state.
  ReminderFixture missing;
  EXPECT_TRUE(read_native_reminder_state(missing.app).triggered_ids.empty());
}

TEST(ReminderStateFile, ADamagedFileIsMovedAsideWithOneLogRecordAndOneCopyKept) {
  testing::LogCapture log;
  ReminderFixture fixture;
  std::filesystem::create_directories(fixture.app.data_dir);
  const auto path = fixture.app.data_dir / "task-reminder-state.json";
  const auto aside = fixture.app.data_dir / "task-reminder-state.json.damaged";
  // The first content is valid JSON whose payload id has the wrong type; the second is cut-off
  // JSON.
  for (const std::string content : {R"({"snoozed_reminders": [{"id": 1}]})", "{\"triggered_ids\": [\"a\""}) {
    ASSERT_TRUE(helpers::write_file_atomically(path, content).ok());
    // Reading a damaged file returns the empty state, removes the file and keeps its text in the
    // .damaged copy, replacing any older copy.
    EXPECT_TRUE(read_native_reminder_state(fixture.app).snoozed_reminders.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    const auto kept = helpers::read_text_file(aside);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.value(), content) << "the newest damaged copy is kept";
  }
  // A later write creates a new state file and leaves the .damaged copy in place.
  ASSERT_TRUE(write_native_reminder_state(fixture.app, ReminderSchedulerPersisted{}).ok());
  EXPECT_TRUE(std::filesystem::exists(aside)) << "the next write leaves the damaged copy alone";
  const std::string text = log.text();
  const auto first = text.find("[task-reminder] damaged state file (");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find("moved aside to task-reminder-state.json.damaged", first), std::string::npos) << text;
  // Searching again past the first record finds the second, and a third search finds none, so each
  // damaged file logged exactly once.
  const auto second = text.find("[task-reminder] damaged state file (", first + 1);
  ASSERT_NE(second, std::string::npos) << "one record per damaged file";
  EXPECT_EQ(text.find("[task-reminder] damaged state file (", second + 1), std::string::npos);
}

TEST(ReminderStateFile, AMissingOrValidFileIsNeitherMovedNorLogged) {
  testing::LogCapture log;
  ReminderFixture fixture;
  EXPECT_TRUE(read_native_reminder_state(fixture.app).todos.empty());
  ReminderSchedulerPersisted state;
  state.triggered_ids = {"a:start:1"};
  ASSERT_TRUE(write_native_reminder_state(fixture.app, state).ok());
  EXPECT_EQ(read_native_reminder_state(fixture.app).triggered_ids, state.triggered_ids);
  EXPECT_FALSE(std::filesystem::exists(fixture.app.data_dir / "task-reminder-state.json.damaged"));
  EXPECT_EQ(log.text().find("damaged"), std::string::npos);
}

TEST(ReminderStateFile, AFailedWriteLeavesThePreviousFileWhole) {
  ReminderFixture fixture;
  ReminderSchedulerPersisted state;
  state.triggered_ids = {"a:start:1"};
  ASSERT_TRUE(write_native_reminder_state(fixture.app, state).ok());
  const std::string before = fixture.state_file_text();
  // A folder in the temporary file's place makes the write fail before anything is renamed.
  const auto blocker = fixture.app.data_dir / ("task-reminder-state.json.tmp-" + std::to_string(::getpid()));
  // The temporary name carries the process id, so a folder at that path makes the write fail
  // before any rename.
  std::filesystem::create_directory(blocker);
  state.triggered_ids.push_back("b:start:2");
  const auto written = write_native_reminder_state(fixture.app, state);
  // The blocker is removed before the checks, so the folder listing shows only what the failed
  // write left behind.
  std::filesystem::remove(blocker);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(fixture.state_file_text(), before);
  for (const auto& entry : std::filesystem::directory_iterator(fixture.app.data_dir)) {
    EXPECT_EQ(entry.path().filename(), "task-reminder-state.json") << "no temporary file is left behind";
  }
}

}  // namespace
}  // namespace quorvel::commands::reminder
