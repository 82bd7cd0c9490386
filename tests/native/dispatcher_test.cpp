/*
 * Checks CommandDispatcher. A command is added with a name, a kind, and either a decoder plus a
 * body or a body that takes only the context. Dispatch finds the name exactly, decodes the JSON
 * arguments, and runs the body only if decoding succeeded; a decoding failure comes back as text
 * naming the key and the command. Sync commands answer before dispatch returns, async ones through
 * the app's task runner, and a command given require_grant answers only for windows granted that
 * facility. The fixture counts body runs to prove rejected calls never reach a body.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "startup.h"

namespace quorvel::commands {
namespace {

using testing::FakeApp;

// Decoded arguments for the snooze command. reminder is kept as raw JSON of any type.
struct Snooze {
  Json reminder;
  uint32_t minutes;
};

// A dispatcher with commands shaped like the real ones, counting how often their bodies run.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The decoder stops at the first failing key and checks reminder before minutes, so a call
    // missing both reports reminder.
    dispatcher.add<Snooze>(
        "snooze_task_reminder", CommandKind::Sync,
        [](const Arguments& arguments) -> Result<Snooze> {
          // value accepts any JSON, null included, as long as the key is present.
          auto reminder = arguments.value("reminder");
          if (!reminder) return reminder.take_error();
          auto minutes = arguments.unsigned32("minutes");
          if (!minutes) return minutes.take_error();
          return Snooze{reminder.value(), minutes.value()};
        },
        [this](const CommandContext&, Snooze snooze) -> Result<Json> {
          ++body_runs;
          return Json(snooze.minutes);
        });
    dispatcher.add<std::pair<std::string, std::optional<std::string>>>(
        "open_today_window", CommandKind::Async,
        [](const Arguments& arguments) -> Result<std::pair<std::string, std::optional<std::string>>> {
          auto view = arguments.text("view");
          if (!view) return view.take_error();
          // optional_text yields nullopt when edge is missing or null, and fails for any other
          // non-string.
          auto edge = arguments.optional_text("edge");
          if (!edge) return edge.take_error();
          return std::make_pair(view.value(), edge.value());
        },
        [this](const CommandContext&, std::pair<std::string, std::optional<std::string>> call) -> Result<Json> {
          ++body_runs;
          return Json::array({call.first, call.second ? Json(*call.second) : Json(nullptr)});
        });
    dispatcher.add<bool>(
        "set_today_window_pinned", CommandKind::Sync,
        [](const Arguments& arguments) { return arguments.boolean("pinned"); },
        [this](const CommandContext&, bool pinned) -> Result<Json> {
          ++body_runs;
          if (!pinned) return fail("not pinned");
          return Json(nullptr);
        });
  }

  Result<Json> call(const std::string& name, const Json& arguments) {
    std::optional<Result<Json>> answer;
    // The context carries no window because none of the fixture's own commands needs a grant.
    dispatcher.dispatch(CommandContext{app, nullptr}, name, arguments, [&](Result<Json> result) { answer = result; });
    // Draining queued tasks lets an async command answer before the check below.
    app.run_async_tasks();
    EXPECT_TRUE(answer.has_value()) << name << " never answered";
    return answer.value_or(Result<Json>(fail("no answer")));
  }

  FakeApp app;
  CommandDispatcher dispatcher;
  int body_runs = 0;
};

struct RejectedCall {
  const char* command;
  Json arguments;
  const char* error;
};

TEST_F(DispatcherTest, RejectsBadArgumentsNamingCommandAndKeyBeforeTheBodyRuns) {
  // Each error is "invalid args `key` for command `name`: " followed by the decoder's reason. -1
  // and 4294967296 (2^32) fall outside u32, 1.5 and "10" have the wrong type, and null arguments
  // count as missing keys.
  const std::vector<RejectedCall> cases = {
      {"snooze_task_reminder", {{"reminder", Json::object()}},
       "invalid args `minutes` for command `snooze_task_reminder`: command snooze_task_reminder missing required key "
       "minutes"},
      {"snooze_task_reminder", {{"reminder", Json::object()}, {"minutes", -1}},
       "invalid args `minutes` for command `snooze_task_reminder`: invalid value: integer `-1`, expected u32"},
      {"snooze_task_reminder", {{"reminder", Json::object()}, {"minutes", 4294967296ULL}},
       "invalid args `minutes` for command `snooze_task_reminder`: invalid value: integer `4294967296`, expected u32"},
      {"snooze_task_reminder", {{"reminder", Json::object()}, {"minutes", 1.5}},
       "invalid args `minutes` for command `snooze_task_reminder`: invalid type: floating point `1.5`, expected u32"},
      {"snooze_task_reminder", {{"reminder", Json::object()}, {"minutes", "10"}},
       "invalid args `minutes` for command `snooze_task_reminder`: invalid type: string \"10\", expected u32"},
      {"snooze_task_reminder", {{"minutes", 10}},
       "invalid args `reminder` for command `snooze_task_reminder`: command snooze_task_reminder missing required key "
       "reminder"},
      {"open_today_window", Json::object(),
       "invalid args `view` for command `open_today_window`: command open_today_window missing required key view"},
      {"open_today_window", {{"view", "today"}, {"edge", 3}},
       "invalid args `edge` for command `open_today_window`: invalid type: integer `3`, expected a string"},
      {"set_today_window_pinned", {{"pinned", "true"}},
       "invalid args `pinned` for command `set_today_window_pinned`: invalid type: string \"true\", expected a "
       "boolean"},
      {"set_today_window_pinned", nullptr,
       "invalid args `pinned` for command `set_today_window_pinned`: command set_today_window_pinned missing required "
       "key pinned"},
  };
  for (const auto& rejected : cases) {
    const auto answer = call(rejected.command, rejected.arguments);
    ASSERT_FALSE(answer.ok()) << rejected.arguments.dump();
    EXPECT_EQ(answer.error(), rejected.error);
  }
  // No body ran for any rejected case.
  EXPECT_EQ(body_runs, 0);
}

TEST_F(DispatcherTest, DecodingAloneAnswersWhatDispatchWouldAndNeverRunsTheBody) {
  const CommandContext context{app, nullptr};
  // decode_arguments runs only the decoder. It gives the same error dispatch would, and "not
  // found" for an unknown name.
  EXPECT_TRUE(dispatcher.decode_arguments(context, "snooze_task_reminder", {{"reminder", 1}, {"minutes", 5}}).ok());
  const Json negative = {{"reminder", 1}, {"minutes", -1}};
  const auto decoded = dispatcher.decode_arguments(context, "snooze_task_reminder", negative);
  ASSERT_FALSE(decoded.ok());
  EXPECT_EQ(decoded.error(), call("snooze_task_reminder", negative).error());
  EXPECT_EQ(dispatcher.decode_arguments(context, "no_such_command", Json::object()).error(),
            "command no_such_command not found");
  EXPECT_EQ(body_runs, 0);
}

TEST_F(DispatcherTest, AcceptsTheFullUnsigned32RangeAndIgnoresUnknownKeys) {
  // 4294967295 is 2^32 − 1, the largest u32, and is accepted. Below, 0 passes too and the unknown
  // key surprise is ignored.
  const auto largest = call("snooze_task_reminder", {{"reminder", Json::object()}, {"minutes", 4294967295ULL}});
  ASSERT_TRUE(largest.ok()) << largest.error();
  EXPECT_EQ(largest.value(), 4294967295ULL);

  const auto extra = call("snooze_task_reminder", {{"reminder", nullptr}, {"minutes", 0}, {"surprise", "ignored"}});
  ASSERT_TRUE(extra.ok()) << extra.error();
  EXPECT_EQ(extra.value(), 0);
}

TEST_F(DispatcherTest, OptionalKeysMayBeMissingOrNull) {
  EXPECT_EQ(call("open_today_window", {{"view", "today"}}).value(), Json::array({"today", nullptr}));
  EXPECT_EQ(call("open_today_window", {{"view", "today"}, {"edge", nullptr}}).value(), Json::array({"today", nullptr}));
  EXPECT_EQ(call("open_today_window", {{"view", "today"}, {"edge", "left"}}).value(), Json::array({"today", "left"}));
}

TEST_F(DispatcherTest, UnknownAndMiscasedNamesAreNotFound) {
  // Lookup is exact, so a capital S or a leading space is not found, and the error echoes the name
  // as given.
  for (const char* name : {"no_such_command", "Set_today_window_pinned", " set_today_window_pinned"}) {
    const auto answer = call(name, Json::object());
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "command " + std::string(name) + " not found");
  }
}

TEST_F(DispatcherTest, CommandErrorsPassThroughUnchanged) {
  // A body's own error comes back without the "invalid args" prefix.
  const auto answer = call("set_today_window_pinned", {{"pinned", false}});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "not pinned");
}

TEST_F(DispatcherTest, AsyncCommandsAnswerFromTheRunnerAndSyncOnesAtOnce) {
  // With queueing on, the async answer waits for run_async_tasks, which returns the number of
  // tasks it ran, 1 here. The sync command still answers before dispatch returns.
  app.queue_async_tasks = true;
  std::optional<Result<Json>> async_answer;
  dispatcher.dispatch(CommandContext{app, nullptr}, "open_today_window", {{"view", "today"}},
                      [&](Result<Json> result) { async_answer = result; });
  EXPECT_FALSE(async_answer.has_value());
  EXPECT_EQ(app.run_async_tasks(), 1u);
  ASSERT_TRUE(async_answer.has_value());
  EXPECT_TRUE(async_answer->ok());

  std::optional<Result<Json>> sync_answer;
  dispatcher.dispatch(CommandContext{app, nullptr}, "set_today_window_pinned", {{"pinned", true}},
                      [&](Result<Json> result) { sync_answer = result; });
  EXPECT_TRUE(sync_answer.has_value());
}

TEST_F(DispatcherTest, RegisteringANameTwiceIsAProgrammingFault) {
  // Adding a name that is already registered throws logic_error instead of replacing the command.
  EXPECT_THROW(dispatcher.add("set_today_window_pinned", CommandKind::Sync,
                              [](const CommandContext&) -> Result<Json> { return Json(nullptr); }),
               std::logic_error);
}

TEST_F(DispatcherTest, FacilityCommandsRunOnlyForGrantedWindows) {
  dispatcher.add("global_shortcut:unregister_all", CommandKind::Sync, [this](const CommandContext&) -> Result<Json> {
    ++body_runs;
    return Json(nullptr);
  });
  // require_grant ties a command to a facility. Per the calls below, main holds GlobalShortcut and
  // task-reminder holds Opener.
  dispatcher.require_grant("global_shortcut:unregister_all", config::Facility::GlobalShortcut);
  dispatcher.add("opener:open_url", CommandKind::Sync, [this](const CommandContext&) -> Result<Json> {
    ++body_runs;
    return Json(nullptr);
  });
  dispatcher.require_grant("opener:open_url", config::Facility::Opener);

  const auto answer_for = [this](const std::string& name, std::shared_ptr<shell::Window> window) {
    std::optional<Result<Json>> answer;
    dispatcher.dispatch(CommandContext{app, std::move(window)}, name, Json::object(),
                        [&](Result<Json> result) { answer = result; });
    return answer.value();
  };
  EXPECT_TRUE(answer_for("global_shortcut:unregister_all", app.add_window("main")).ok());
  EXPECT_TRUE(answer_for("opener:open_url", app.add_window("task-reminder")).ok());
  EXPECT_EQ(body_runs, 2);

  // today-floating lacks the GlobalShortcut grant, and an unknown label or a missing window fails
  // outright; body_runs stays at 2 throughout.
  const auto today = answer_for("global_shortcut:unregister_all", app.add_window("today-floating"));
  ASSERT_FALSE(today.ok());
  EXPECT_EQ(today.error(), "command global_shortcut:unregister_all is not allowed for window today-floating");
  EXPECT_FALSE(answer_for("opener:open_url", app.add_window("stranger")).ok());
  EXPECT_FALSE(answer_for("opener:open_url", nullptr).ok());
  EXPECT_EQ(body_runs, 2);
}

TEST(CommandTable, AnswersTheVersionAndDragsTheCallingWindow) {
  // Uses the full command table, where window commands act on the calling window given in the
  // context.
  const auto dispatcher = startup::build_command_dispatcher();
  testing::FakeApp app;
  auto today = app.add_window("today-floating");
  const auto call = [&](const std::string& name) {
    std::optional<Result<Json>> answer;
    dispatcher->dispatch(CommandContext{app, today}, name, Json::object(), [&](Result<Json> result) { answer = result; });
    return answer.value();
  };
  EXPECT_EQ(call("app:version").value(), "0.3.1");
  EXPECT_TRUE(call("window:start_dragging").value().is_null());
  // The fake window records each operation, and fail_operation makes the next start_dragging
  // return that text as the command's error.
  EXPECT_EQ(today->operations, (std::vector<std::string>{"start_dragging"}));
  today->fail_operation("start_dragging", "window dragging is not available");
  EXPECT_EQ(call("window:start_dragging").error(), "window dragging is not available");
  EXPECT_TRUE(call("process:restart").ok());
  // process:restart goes through the app, which counts restarts.
  EXPECT_EQ(app.restarts, 1);
}

TEST(CommandTable, AnswersTheDiagnosticCommands) {
  const auto dispatcher = startup::build_command_dispatcher();
  for (const char* name : {"debug_api_request", "debug_frontend_event", "read_installer_source"}) {
    // contains checks only that each name is registered; none of these commands is called.
    EXPECT_TRUE(dispatcher->contains(name)) << name;
  }
}

}  // namespace
}  // namespace quorvel::commands
