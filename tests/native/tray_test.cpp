/*
 * Tests the tray: building its icon and menu, routing menu and icon events, and when setup creates
 * it. Actions that touch the main window are queued to the main thread, so tests call
 * drain_main_thread before checking. With main_thread_available off, queueing fails and the
 * failure is logged. The setup tests check that the tray and the first-run marker wait for
 * run_after_first_paint.
 */
#include "commands/tray.h"

#include <gtest/gtest.h>

#include "commands/reminder/scheduler_state.h"
#include "commands/updater/native_auto_updater.h"
#include "fake_shell.h"
#include "log_capture.h"
#include "startup.h"

namespace quorvel::commands::tray {
namespace {

using testing::FakeApp;
using testing::LogCapture;

// The operations expected, in this order, when the main window is brought forward: unminimised,
// shown, then focused.
constexpr std::string_view kFocusedMain[] = {"unminimize", "show", "set_focus"};

std::vector<std::string> focused_main() { return {std::begin(kFocusedMain), std::end(kFocusedMain)}; }

class Tray : public ::testing::Test {
 protected:
  // main starts hidden so that a test can see an action show it.
  Tray() : main(app.add_window("main")) { main->visible = false; }

  FakeApp app;
  std::shared_ptr<testing::FakeWindow> main;
};

TEST_F(Tray, BuildsTheQuorvelIconWithItsMenuAndTheApplicationIcon) {
  // A 2 × 3 image needs 4 × 2 × 3 = 24 RGBA bytes, and the definition must keep that size.
  app.desktop.tray.icon = shell::Image{std::vector<uint8_t>(4 * 2 * 3, 0x7f), 2, 3};
  const auto created = create_tray(app);
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(created.value()->id(), "quorvel");
  const shell::TrayDefinition& definition = app.desktop.tray.created->definition;
  EXPECT_EQ(definition.tooltip, "Quorvel");
  EXPECT_FALSE(definition.menu_on_left_click);
  ASSERT_TRUE(definition.icon.has_value());
  EXPECT_EQ(definition.icon->width, 2u);
  EXPECT_EQ(definition.icon->height, 3u);
  EXPECT_EQ(definition.icon->rgba.size(), 24u);

  using Kind = shell::TrayMenuEntry::Kind;
  ASSERT_EQ(definition.menu.size(), 4u);
  // The separator has an empty id and label, and every entry, the separator included, must be
  // enabled.
  const std::vector<std::tuple<Kind, std::string, std::string>> expected = {{Kind::Item, "show-main", "显示主窗口"},
                                                                            {Kind::Item, "open-settings", "打开设置"},
                                                                            {Kind::Separator, "", ""},
                                                                            {Kind::Item, "quit", "退出"}};
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const auto& entry = definition.menu[index];
    EXPECT_EQ(std::tie(entry.kind, entry.id, entry.label), expected[index]) << index;
    EXPECT_TRUE(entry.enabled);
  }
}

// With no application icon, the tray is still created, only without an icon.
TEST_F(Tray, HasNoIconWhenTheApplicationHasNone) {
  ASSERT_TRUE(create_tray(app).ok());
  EXPECT_FALSE(app.desktop.tray.created->definition.icon.has_value());
}

// The setup step starts the scheduler threads, which live as long as the process does, as in the
// app; so must the application and the folder they use.
FakeApp& application_for_setup() {
  auto* app = new FakeApp();
  app->add_window("main");
  app->data_dir = testing::TemporaryDirectory::lasting();
  return *app;
}

// run_setup succeeds despite the tray failure because the tray is built later. The error comes
// back from run_after_first_paint.
TEST(TraySetup, AFailureToBuildTheTrayFailsTheSetUpAfterTheFirstPaint) {
  FakeApp& app = application_for_setup();
  app.desktop.tray.failure = "no tray for you";
  ASSERT_TRUE(startup::run_setup(app, {}).ok());
  const auto rest = startup::run_after_first_paint(app);
  ASSERT_FALSE(rest.ok());
  EXPECT_EQ(rest.error(), "no tray for you");
}

TEST(TraySetup, TheTrayAndFirstRunAutostartWaitForTheFirstPaint) {
  FakeApp& app = application_for_setup();
  ASSERT_TRUE(startup::run_setup(app, {}).ok());
  EXPECT_EQ(app.desktop.tray.created, nullptr);
  EXPECT_FALSE(std::filesystem::exists(app.data_dir / ".init"));
  EXPECT_NE(app.states().get<commands::reminder::NativeReminderScheduler>(), nullptr);
  EXPECT_NE(app.states().get<commands::updater::NativeAutoUpdater>(), nullptr);

  ASSERT_TRUE(startup::run_after_first_paint(app).ok());
  ASSERT_NE(app.desktop.tray.created, nullptr);
  EXPECT_TRUE(std::filesystem::exists(app.data_dir / ".init"));
}

// The callback stored in the tray definition only queues the work. The window changes once the
// main-thread queue is drained.
TEST_F(Tray, ShowMainShowsAndFocusesTheMainWindowOnTheMainThread) {
  ASSERT_TRUE(create_tray(app).ok());
  app.desktop.tray.created->definition.on_menu_event("show-main");
  EXPECT_TRUE(main->operations.empty()) << "the window changes on the main thread only";
  app.drain_main_thread();
  EXPECT_EQ(main->operations, focused_main());
  EXPECT_TRUE(main->visible);
}

TEST_F(Tray, ShowMainThatCannotBeQueuedIsLogged) {
  LogCapture capture;
  app.main_thread_available = false;
  handle_menu_event(app, "show-main");
  EXPECT_NE(capture.text().find("[quorvel_tandrel_lib::commands::tray][error] [tray] show main window failed: the "
                                "event loop is not running"),
            std::string::npos)
      << capture.text();
}

// The settings event goes only to the main window, with a null payload, after the window has been
// shown.
TEST_F(Tray, OpenSettingsShowsTheMainWindowAndTellsItsPage) {
  handle_menu_event(app, "open-settings");
  EXPECT_TRUE(app.events.empty());
  app.drain_main_thread();
  EXPECT_EQ(main->operations, focused_main());
  ASSERT_EQ(app.events.size(), 1u);
  EXPECT_EQ(app.events[0].label, "main");
  EXPECT_EQ(app.events[0].event, "quorvel:open-settings");
  EXPECT_TRUE(app.events[0].payload.is_null());
}

// A failing emit is logged after the window has been shown, and the show is not undone.
TEST_F(Tray, OpenSettingsWithAFailingEmitStillShowsTheWindowAndLogs) {
  LogCapture capture;
  app.emit_failure = "page gone";
  handle_menu_event(app, "open-settings");
  app.drain_main_thread();
  EXPECT_TRUE(main->visible);
  EXPECT_NE(capture.text().find("[quorvel_tandrel_lib::commands::tray][error] [window] emit open settings failed: "
                                "page gone"),
            std::string::npos)
      << capture.text();
}

// If show fails, the settings event is not sent and the failure is logged.
TEST_F(Tray, OpenSettingsStopsWhenTheMainWindowCannotBeShown) {
  LogCapture capture;
  main->fail_operation("show", "display lost");
  handle_menu_event(app, "open-settings");
  app.drain_main_thread();
  EXPECT_TRUE(app.events.empty());
  EXPECT_NE(capture.text().find("[window] show settings window failed: display lost"), std::string::npos)
      << capture.text();
}

TEST_F(Tray, OpenSettingsThatCannotBeQueuedIsLogged) {
  LogCapture capture;
  app.main_thread_available = false;
  handle_menu_event(app, "open-settings");
  EXPECT_NE(capture.text().find("[tray] show settings window failed: the event loop is not running"), std::string::npos)
      << capture.text();
}

// Quit sets the exit code at once, without going through the main-thread queue.
TEST_F(Tray, QuitEndsTheApplicationWithExitCodeZero) {
  handle_menu_event(app, "quit");
  EXPECT_EQ(app.exit_code, 0);
}

TEST_F(Tray, AnUnknownItemDoesNothing) {
  // Ids must match exactly. A different case, a trailing space or another name is ignored, and
  // nothing is queued.
  for (const std::string id : {"", "Quit", "show-main ", "settings"}) handle_menu_event(app, id);
  EXPECT_EQ(app.drain_main_thread(), 0u);
  EXPECT_FALSE(app.exit_code.has_value());
  EXPECT_TRUE(app.events.empty());
}

TEST_F(Tray, OnlyAReleasedLeftClickShowsTheMainWindow) {
  using shell::MouseButton;
  using shell::MouseButtonState;
  using shell::TrayIconEventKind;
  // Ignored: a press, other buttons, a double click and pointer movement. All are sent before the
  // tray exists.
  const std::vector<shell::TrayIconEvent> ignored = {
      {TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Down},
      {TrayIconEventKind::Click, MouseButton::Right, MouseButtonState::Up},
      {TrayIconEventKind::Click, MouseButton::Middle, MouseButtonState::Up},
      {TrayIconEventKind::DoubleClick, MouseButton::Left, MouseButtonState::Up},
      {TrayIconEventKind::Enter, MouseButton::Left, MouseButtonState::Up},
      {TrayIconEventKind::Move, MouseButton::Left, MouseButtonState::Up},
      {TrayIconEventKind::Leave, MouseButton::Left, MouseButtonState::Up}};
  for (const auto& event : ignored) handle_tray_icon_event(app, event);
  EXPECT_EQ(app.drain_main_thread(), 0u);

  ASSERT_TRUE(create_tray(app).ok());
  // Only a single click with the left button released queues the show.
  app.desktop.tray.created->definition.on_tray_icon_event(
      {TrayIconEventKind::Click, MouseButton::Left, MouseButtonState::Up});
  app.drain_main_thread();
  EXPECT_EQ(main->operations, focused_main());
}

TEST_F(Tray, ALeftClickThatCannotShowTheWindowIsLogged) {
  LogCapture capture;
  app.main_thread_available = false;
  // The value-initialised event is expected to count as a released left click, since it reaches
  // the show path and logs the queueing failure.
  handle_tray_icon_event(app, {});
  EXPECT_NE(capture.text().find("[tray] click show main window failed: the event loop is not running"),
            std::string::npos)
      << capture.text();
}

}  // namespace
}  // namespace quorvel::commands::tray
