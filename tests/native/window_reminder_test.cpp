/*
 * Tests the reminder window helpers directly on a fake app, keeping the shared
 * NativeAuxWindowState so tests can poison its locks. Opening creates one hidden task-reminder
 * window once, places it at the top right of its monitor's work area, shows it and broadcasts the
 * batch. The state keeps a merged pending batch, which mark ready re-sends and hide clears.
 * Placement math is also tested on its own for scaled monitors.
 */
#include <gtest/gtest.h>

#include <thread>

#include "commands/window/aux_window_state.h"
#include "commands/window/reminder_window.h"
#include "fake_shell.h"
#include "log_capture.h"

namespace quorvel::commands::window {
namespace {

using testing::FakeApp;

struct ReminderWindowFixture {
  ReminderWindowFixture() { app.states().manage(state); }

  // Collects the set-payload batches in emit order while checking that no event carries a target
  // label.
  std::vector<shell::Json> payloads() const {
    std::vector<shell::Json> sent;
    for (const auto& event : app.events) {
      EXPECT_FALSE(event.label) << "the batch goes to every window";
      if (event.event == "quorvel:reminder-set-payload") sent.push_back(event.payload);
    }
    return sent;
  }

  FakeApp app;
  std::shared_ptr<NativeAuxWindowState> state = std::make_shared<NativeAuxWindowState>();
};

TEST(ReminderWindow, IsCreatedHiddenThenPlacedAtTheTopRightAndShown) {
  testing::LogCapture capture;
  ReminderWindowFixture fixture;
  const shell::Json batch = shell::Json::array({{{"id", "a:start:1"}}});
  ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, batch).ok());

  ASSERT_EQ(fixture.app.created_windows.size(), 1u);
  const shell::WindowDefinition& definition = fixture.app.created_windows[0];
  EXPECT_EQ(definition.label, "task-reminder");
  EXPECT_EQ(definition.title, "Quorvel 任务提醒");
  EXPECT_EQ(definition.page, "index.html");
  EXPECT_EQ(definition.width, 360);
  EXPECT_EQ(definition.height, 520);
  // The window is defined hidden, fixed in size and frameless, and is shown only after it has been
  // sized and placed.
  EXPECT_FALSE(definition.visible || definition.resizable || definition.maximizable || definition.decorations ||
               definition.shadow);
  EXPECT_TRUE(definition.always_on_top && definition.transparent);
  EXPECT_EQ(definition.initialization_script, "window.__QUORVEL_REMINDER_WINDOW__ = true;");

  const auto window = fixture.app.fake_window("task-reminder");
  // The window is sized and moved before show, so it is never shown at a wrong place.
  EXPECT_EQ(window->operations,
            (std::vector<std::string>{"set_always_on_top", "set_skip_taskbar", "set_size", "set_position", "show"}));
  EXPECT_TRUE(window->visible && window->always_on_top && window->skip_taskbar);
  // The fake's primary monitor: a 1920 × 1040 work area at the origin, scale 1.
  EXPECT_EQ(window->size, (shell::PhysicalSize{360, 520}));
  // x = 1920 - 360 - 14 = 1546 leaves a 14-pixel margin from the right edge of the work area, and
  // y keeps the same margin from its top.
  EXPECT_EQ(window->position, (shell::PhysicalPosition{1920 - 360 - 14, 14}));
  EXPECT_EQ(fixture.payloads(), std::vector<shell::Json>{batch});

  const std::string log = capture.text();
  EXPECT_NE(log.find("[info] [task-reminder] open request"), std::string::npos) << log;
  EXPECT_NE(log.find("[info] [task-reminder] creating window"), std::string::npos) << log;
}

TEST(ReminderWindow, OnAScaleTwoMonitorItIsTwiceAsLargeAndTwiceAsFarFromTheCorner) {
  // Monitor fields in order are name, position, size, work-area position, work-area size and
  // scale. Placement follows the work area here, so y starts from 50, not 0.
  const shell::Monitor monitor{"retina", {2560, 0}, {2880, 1800}, {2560, 50}, {2880, 1700}, 2.0};
  const ReminderWindowPlacement placement = reminder_window_placement(monitor);
  EXPECT_EQ(placement.size, (shell::PhysicalSize{720, 1040}));
  // Size and margin scale by 2, giving 720 × 1040 and a 28-pixel margin, so x = 2560 + 2880 - 720
  // - 28 = 4692 and y = 78.
  EXPECT_EQ(placement.position, (shell::PhysicalPosition{2560 + 2880 - 720 - 28, 50 + 28}));

  const ReminderWindowPlacement fractional =
      reminder_window_placement(shell::Monitor{"x", {}, {}, {0, 0}, {1000, 800}, 1.25});
  // At scale 1.25 the size is exactly 450 × 650, and x = 1000 - 450 - 18 = 532.
  EXPECT_EQ(fractional.size, (shell::PhysicalSize{450, 650}));
  EXPECT_EQ(fractional.position, (shell::PhysicalPosition{1000 - 450 - 18, 18})) << "14 × 1.25 = 17.5 rounds up";
}

TEST(ReminderWindow, EveryBatchPlacesItOnItsOwnScreenAndShowsItAgain) {
  ReminderWindowFixture fixture;
  ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, shell::Json::array({1})).ok());
  const auto window = fixture.app.fake_window("task-reminder");
  ASSERT_TRUE(hide_reminder_window(fixture.app).ok());
  EXPECT_FALSE(window->visible);
  window->monitor = shell::Monitor{"second", {1920, 0}, {2560, 1440}, {1920, 30}, {2560, 1410}, 2.0};
  window->position = {100, 100};

  ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, shell::Json::array({2})).ok());
  // The second open reuses the hidden window instead of creating one, then places it on the
  // monitor it is on now: x = 1920 + 2560 - 720 - 28 = 3732.
  EXPECT_EQ(fixture.app.created_windows.size(), 1u);
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->position, (shell::PhysicalPosition{1920 + 2560 - 720 - 28, 30 + 28}));
  EXPECT_EQ(fixture.payloads().size(), 2u);
}

TEST(ReminderWindow, AnEmptyBatchLeavesThePendingRemindersForTheReadyPage) {
  ReminderWindowFixture fixture;
  const shell::Json batch = shell::Json::array({{{"id", "a:start:1"}}});
  ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, batch).ok());
  // The empty batch is still broadcast but adds nothing to the pending batch, so ready re-sends
  // the first one.
  ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, shell::Json::array()).ok());

  ASSERT_TRUE(mark_reminder_window_ready(fixture.app).ok());
  EXPECT_EQ(fixture.payloads(), (std::vector<shell::Json>{batch, shell::Json::array(), batch}));
}

TEST(ReminderWindow, TwoBatchesAtOnceCreateOneWindowAndBothArePending) {
  ReminderWindowFixture fixture;
  std::vector<std::thread> batches;
  // Two threads open at once, yet only one window gets created.
  for (int batch = 0; batch < 2; ++batch) {
    batches.emplace_back([&fixture, batch] {
      EXPECT_TRUE(open_reminder_window_with_payload(fixture.app, shell::Json::array({batch})).ok());
    });
  }
  for (auto& thread : batches) thread.join();
  EXPECT_EQ(fixture.app.created_windows.size(), 1u);
  const auto payloads = fixture.payloads();
  ASSERT_EQ(payloads.size(), 2u);
  fixture.app.events.clear();
  // Events are cleared so only the payload sent by the ready call is counted.
  ASSERT_TRUE(mark_reminder_window_ready(fixture.app).ok());
  ASSERT_EQ(fixture.payloads().size(), 1u);
  const shell::Json pending = fixture.payloads()[0];
  // Which batch came first is up to the threads; both are there.
  EXPECT_TRUE(pending == shell::Json::array({0, 1}) || pending == shell::Json::array({1, 0})) << pending.dump();
}

TEST(ReminderWindow, PendingRemindersGatherEveryBatchOnceUntilThePageHidesTheWindow) {
  ReminderWindowFixture fixture;
  const shell::Json a = {{"id", "a:start:1"}};
  const shell::Json b = {{"id", "b:start:2"}};
  ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, shell::Json::array({a})).ok());
  // The second batch repeats a, so the pending list keeps a once and appends b, and ready sends
  // [a, b].
  ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, shell::Json::array({b, a})).ok());
  fixture.app.events.clear();
  ASSERT_TRUE(mark_reminder_window_ready(fixture.app).ok());
  EXPECT_EQ(fixture.payloads(), std::vector<shell::Json>{shell::Json::array({a, b})});

  // Hiding drops the pending batch, so the next ready sends nothing at all rather than an empty
  // array.
  ASSERT_TRUE(hide_reminder_window(fixture.app).ok());
  fixture.app.events.clear();
  ASSERT_TRUE(mark_reminder_window_ready(fixture.app).ok());
  EXPECT_TRUE(fixture.payloads().empty()) << "nothing is owed to a page that had nothing left";
}

TEST(ReminderWindow, ReadyRepeatsThePendingBatchOnEveryCall) {
  ReminderWindowFixture fixture;
  // Ready sends only when the window exists and a batch is pending. It does not clear the batch,
  // so each call sends it again.
  ASSERT_TRUE(mark_reminder_window_ready(fixture.app).ok());
  EXPECT_TRUE(fixture.payloads().empty()) << "no window, nothing to send";
  fixture.app.add_window("task-reminder");
  ASSERT_TRUE(mark_reminder_window_ready(fixture.app).ok());
  EXPECT_TRUE(fixture.payloads().empty()) << "no batch yet";

  const shell::Json batch = shell::Json::array({{{"id", "x"}}});
  ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, batch).ok());
  ASSERT_TRUE(mark_reminder_window_ready(fixture.app).ok());
  ASSERT_TRUE(mark_reminder_window_ready(fixture.app).ok());
  // Three sends: one from open and one from each of the two ready calls.
  EXPECT_EQ(fixture.payloads(), (std::vector<shell::Json>{batch, batch, batch}));
}

// Wayland has no way to leave a window out of the task bar; the batch must reach the screen anyway.
TEST(ReminderWindow, APlatformThatCannotSkipTheTaskBarStillGetsTheWindowPlacedAndShownWithOneLogRecord) {
  // The window is added up front and hidden, so both opens reuse it. The skip-taskbar failure is
  // logged as a warning only on the first open and stops neither placement nor show.
  testing::LogCapture capture;
  ReminderWindowFixture fixture;
  const auto window = fixture.app.add_window("task-reminder");
  window->visible = false;
  window->fail_operation("set_skip_taskbar", "skip-taskbar is not supported on the wayland platform");
  const shell::Json batch = shell::Json::array({{{"id", "a:start:1"}}});
  for (int batch_number = 0; batch_number < 2; ++batch_number) {
    ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, batch).ok());
  }
  EXPECT_TRUE(window->visible);
  EXPECT_EQ(window->position, (shell::PhysicalPosition{1920 - 360 - 14, 14}));
  const std::string log = capture.text();
  const std::string record = "[warning] [task-reminder] skip taskbar unavailable for task-reminder, placing the "
                             "window anyway: skip-taskbar is not supported on the wayland platform";
  const auto first = log.find(record);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(record, first + 1), std::string::npos) << "logged once";
}

TEST(ReminderWindow, HidingAWindowNeverCreatedSucceeds) {
  ReminderWindowFixture fixture;
  EXPECT_TRUE(hide_reminder_window(fixture.app).ok());
  EXPECT_TRUE(fixture.app.created_windows.empty());
}

TEST(ReminderWindow, FailuresAreReturnedAsTheirTexts) {
  {
    testing::LogCapture capture;
    struct RefusingApp : FakeApp {
      // A creation failure is prefixed with context, logged at error level and returned.
      Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowDefinition&) override {
        return fail("no display");
      }
    } refusing;
    refusing.states().manage(std::make_shared<NativeAuxWindowState>());
    const auto opened = open_reminder_window_with_payload(refusing, shell::Json::array());
    EXPECT_EQ(opened.error(), "Failed to create reminder window: no display");
    EXPECT_NE(capture.text().find("[error] Failed to create reminder window: no display"), std::string::npos);
  }
  {
    ReminderWindowFixture fixture;
    // With the monitor list empty there is nowhere to place the window, and open fails with a
    // fixed text.
    fixture.app.monitor_list.clear();
    EXPECT_EQ(open_reminder_window_with_payload(fixture.app, shell::Json::array()).error(),
              "No monitor available for reminder window.");
  }
  {
    ReminderWindowFixture fixture;
    ASSERT_TRUE(open_reminder_window_with_payload(fixture.app, shell::Json::array()).ok());
    // The window exists from the first open, so this failure comes from placing it on reopen and
    // is returned with no prefix.
    fixture.app.fake_window("task-reminder")->fail_operation("set_position", "not on this platform");
    EXPECT_EQ(open_reminder_window_with_payload(fixture.app, shell::Json::array()).error(), "not on this platform");
    fixture.app.fake_window("task-reminder")->fail_operation("hide", "gone");
    EXPECT_EQ(hide_reminder_window(fixture.app).error(), "gone");
  }
  {
    ReminderWindowFixture fixture;
    // A poisoned creation lock fails an open even before any window exists.
    fixture.state->reminder_window_creation.poison();
    EXPECT_EQ(open_reminder_window_with_payload(fixture.app, shell::Json::array()).error(),
              "poisoned lock: another task failed inside");
    fixture.app.add_window("task-reminder");
    // With the window present, the poisoned pending lock fails open, ready and hide, each of which
    // reads or clears the pending batch.
    fixture.state->pending_reminder_payload.poison();
    EXPECT_EQ(open_reminder_window_with_payload(fixture.app, shell::Json::array()).error(),
              "poisoned lock: another task failed inside");
    EXPECT_EQ(mark_reminder_window_ready(fixture.app).error(), "poisoned lock: another task failed inside");
    EXPECT_EQ(hide_reminder_window(fixture.app).error(), "poisoned lock: another task failed inside");
  }
}

}  // namespace
}  // namespace quorvel::commands::window
