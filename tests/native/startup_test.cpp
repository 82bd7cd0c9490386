/*
 * Tests how startup reacts to window events and to a second launch. handle_window_event turns a
 * close request on any of the three window labels into a hide and marks the close as prevented.
 * handle_second_instance only queues window work, which runs when the fake app drains its
 * main-thread queue. Failures in either path are logged, never returned.
 */
#include "startup.h"

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "log_capture.h"

namespace quorvel::startup {
namespace {

using testing::FakeApp;
using testing::LogCapture;

TEST(WindowEvents, ACloseRequestHidesTheWindowInsteadOfClosingIt) {
  FakeApp app;
  for (const char* label : {"main", "today-floating", "task-reminder"}) {
    auto window = app.add_window(label);
    shell::WindowEvent event{shell::WindowEventKind::CloseRequested};
    handle_window_event(app, *window, event);
    EXPECT_TRUE(event.close_prevented) << label;
    EXPECT_FALSE(window->visible) << label;
  }
}

TEST(WindowEvents, AFailedHideIsLoggedAndTheCloseStaysPrevented) {
  LogCapture capture;
  FakeApp app;
  auto window = app.add_window("main");
  window->fail_operation("hide", "window is gone");
  shell::WindowEvent event{shell::WindowEventKind::CloseRequested};
  handle_window_event(app, *window, event);
  // The close stays prevented even when hiding fails; the error only goes to the log.
  EXPECT_TRUE(event.close_prevented);
  EXPECT_NE(capture.text().find("[quorvel_tandrel_lib][error] [window] hide main failed: window is gone"),
            std::string::npos)
      << capture.text();
}

TEST(WindowEvents, FocusLossOfTheMainWindowChangesNothing) {
  FakeApp app;
  auto window = app.add_window("main");
  shell::WindowEvent event{shell::WindowEventKind::FocusLost};
  handle_window_event(app, *window, event);
  // A focus change on the main window performs no window operation and leaves closing alone.
  EXPECT_TRUE(window->operations.empty());
  EXPECT_FALSE(event.close_prevented);
}

TEST(SecondInstance, BringsTheMainWindowForwardOnTheMainThread) {
  FakeApp app;
  auto main = app.add_window("main");
  main->visible = false;
  main->minimized = true;
  handle_second_instance(app);
  // Nothing happens until the queued job runs, and exactly one job is queued.
  EXPECT_TRUE(main->operations.empty()) << "window work waits for the main thread";
  EXPECT_EQ(app.drain_main_thread(), 1u);
  // The window is unminimized before it is shown and focused.
  EXPECT_EQ(main->operations, (std::vector<std::string>{"unminimize", "show", "set_focus"}));
  EXPECT_TRUE(main->visible);
}

TEST(SecondInstance, FailuresAreLoggedNotRaised) {
  LogCapture capture;
  FakeApp app;
  handle_second_instance(app);
  // With no main window, the queued job logs the failure when it runs.
  app.drain_main_thread();
  EXPECT_NE(capture.text().find("[window] show main window failed: Main window is not available."), std::string::npos);

  // When the main thread cannot take work, queueing itself fails and is logged under the
  // single-instance tag.
  app.main_thread_available = false;
  handle_second_instance(app);
  EXPECT_NE(capture.text().find("[quorvel_tandrel_lib][error] [single-instance] show main window failed: "),
            std::string::npos)
      << capture.text();
}

}  // namespace
}  // namespace quorvel::startup
