/*
 * Exercises the window commands through the dispatcher against a fake app that records window
 * state, exit codes, main-thread work and events. Each call is made as if from a given window
 * label. The reminder commands also need the auxiliary window state that the fixture registers.
 */
#include "commands/window/window_commands.h"

#include <gtest/gtest.h>

#include "commands/window/aux_window_state.h"
#include "command_call.h"
#include "fake_shell.h"
#include "log_capture.h"

namespace quorvel::commands::window {
namespace {

using testing::FakeApp;

struct WindowCommandFixture {
  WindowCommandFixture() {
    register_commands(dispatcher);
    // The reminder commands read NativeAuxWindowState from the app states, so it must be managed
    // before they are called.
    app.states().manage(std::make_shared<NativeAuxWindowState>());
  }

  // The reply of one call made from the window labelled `caller`.
  Result<Json> call(const std::string& command, const Json& arguments = Json::object(),
                    const std::string& caller = "main") {
    return testing::call_command(dispatcher, app, command, arguments, caller);
  }

  FakeApp app;
  CommandDispatcher dispatcher;
};

TEST(WindowCommands, MinimizeAndToggleMaximizeActOnTheCallingWindow) {
  testing::LogCapture capture;
  WindowCommandFixture fixture;
  auto today = fixture.app.add_window("today-floating");
  // Minimize acts on the window named by the caller label, replies null and logs that label.
  EXPECT_EQ(fixture.call("window_minimize", {}, "today-floating").value(), Json(nullptr));
  EXPECT_TRUE(today->minimized);
  EXPECT_NE(capture.text().find("[quorvel_tandrel_lib::commands::window][info] [window-command] minimize "
                                "label=today-floating"),
            std::string::npos)
      << capture.text();

  ASSERT_TRUE(fixture.call("window_toggle_maximize", {}, "today-floating").ok());
  EXPECT_TRUE(today->maximized);
  ASSERT_TRUE(fixture.call("window_toggle_maximize", {}, "today-floating").ok());
  EXPECT_FALSE(today->maximized);
  // Once an operation of the fake window fails, the command returns the failure text unchanged.
  today->fail_operation("maximize", "cannot maximize");
  EXPECT_EQ(fixture.call("window_toggle_maximize", {}, "today-floating").error(), "cannot maximize");
  today->fail_operation("minimize", "cannot minimize");
  EXPECT_EQ(fixture.call("window_minimize", {}, "today-floating").error(), "cannot minimize");
}

TEST(WindowCommands, CloseEndsTheWholeApplication) {
  testing::LogCapture capture;
  WindowCommandFixture fixture;
  // The caller is not even a window of the app, yet close still exits the app with code 0.
  EXPECT_TRUE(fixture.call("window_close", {}, "task-reminder").ok());
  EXPECT_EQ(fixture.app.exit_code, 0);
  EXPECT_NE(capture.text().find("[info] [window-command] close app exit requested"), std::string::npos);
}

TEST(WindowCommands, FocusMainWindowQueuesTheWorkAndSucceedsEvenWithoutAMainWindow) {
  WindowCommandFixture fixture;
  auto today = fixture.app.add_window("today-floating");
  // The work is queued for the main thread and the reply is null before it runs; only a stopped
  // event loop makes the command fail.
  EXPECT_EQ(fixture.call("focus_main_window", {}, "today-floating").value(), Json(nullptr));
  EXPECT_EQ(fixture.app.drain_main_thread(), 1u);
  fixture.app.main_thread_available = false;
  EXPECT_EQ(fixture.call("focus_main_window", {}, "today-floating").error(), "the event loop is not running");
}

TEST(WindowCommands, TheReminderWindowCommandsHandOverThePayload) {
  WindowCommandFixture fixture;
  fixture.app.queue_async_tasks = true;
  std::optional<Result<Json>> reply;
  const Json batch = Json::array({{{"id", "a:start:1"}}});
  fixture.dispatcher.dispatch(CommandContext{fixture.app, fixture.app.add_window("main")}, "open_reminder_window",
                              {{"reminders", batch}}, [&reply](Result<Json> answer) { reply.emplace(answer); });
  EXPECT_FALSE(reply) << "open_reminder_window runs on the async runner";
  fixture.app.run_async_tasks();
  ASSERT_TRUE(reply && reply->ok());
  fixture.app.queue_async_tasks = false;

  EXPECT_EQ(fixture.call("mark_reminder_window_ready", {}, "task-reminder").value(), Json(nullptr));
  // The first event is the batch sent by open, and mark ready sends the pending batch again as the
  // second.
  ASSERT_EQ(fixture.app.events.size(), 2u);
  EXPECT_EQ(fixture.app.events[1].payload, batch);
  EXPECT_TRUE(fixture.call("hide_reminder_window", {}, "task-reminder").ok());
  EXPECT_FALSE(fixture.app.fake_window("task-reminder")->visible);
  // A missing required argument fails before the command runs, and the error names both the key
  // and the command.
  EXPECT_EQ(fixture.call("open_reminder_window").error(),
            "invalid args `reminders` for command `open_reminder_window`: command open_reminder_window missing "
            "required key reminders");
}

}  // namespace
}  // namespace quorvel::commands::window
