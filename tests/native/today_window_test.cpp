/*
 * Tests the floating today window against a fake shell and a fake clock: opening, sliding,
 * docking, edge snapping and the delayed auto-hide. The runtime's threads are real, but every
 * sleep they take waits on the fake clock, so a test must advance time itself, and it uses
 * await_sleep to see each wait and its length first. The fixture registers the commands and both
 * window states, and gives the state a spawner that routes each thread through RecordedThreads, so
 * a test can wait until a given number of threads remain. Positions are physical pixels on the
 * fake's primary monitor.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "commands/window/aux_window_state.h"
#include "commands/window/today_window_commands.h"
#include "commands/window/today_window_docking.h"
#include "commands/window/window_commands.h"
#include "fake_clock.h"
#include "command_call.h"
#include "fake_shell.h"
#include "log_capture.h"
#include "startup.h"

namespace quorvel::commands::window {
namespace {

using namespace std::chrono_literals;
using shell::PhysicalPosition;
using testing::FakeApp;
using testing::FakeClock;
using testing::FakeWindow;

// The runtime's short-lived threads, run for real so that the test can wait for them to end.
class RecordedThreads {
 public:
  // Joins every thread. The fixture's destructor first lets the fake clock run until none is
  // running, because a thread still sleeping on that clock would block this join forever.
  ~RecordedThreads() {
    for (auto& thread : m_threads) thread.join();
  }

  // The thread is counted as running before it is spawned, so await_running cannot see zero in the
  // gap between this call and the thread's start.
  void start(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    ++m_running;
    // The count is decremented only after work returns, and the notify happens under the mutex. A
    // waiter woken with the expected count therefore knows that work has finished, though the
    // thread itself still exits afterwards and is joined only in the destructor.
    m_threads.emplace_back([this, work = std::move(work)] {
      work();
      std::lock_guard done(m_mutex);
      --m_running;
      m_changed.notify_all();
    });
  }

  // Blocks (up to five real seconds) until exactly `count` threads are still running.
  void await_running(std::size_t count) {
    std::unique_lock lock(m_mutex);
    // On timeout it records a failure instead of hanging, and the test carries on.
    if (!m_changed.wait_for(lock, 5s, [&] { return m_running == count; })) {
      ADD_FAILURE() << "still running: " << m_running << ", expected " << count;
    }
  }

  // A snapshot only; a thread may change the count right after it is read.
  std::size_t running() {
    std::lock_guard lock(m_mutex);
    return m_running;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  // Raised in start and lowered when a thread's work returns.
  std::size_t m_running = 0;
  // Finished threads stay in the vector until the destructor joins them.
  std::vector<std::thread> m_threads;
};

// The fake's primary monitor: a 1920 × 1040 work area at the origin, scale 1. The window is
// 380 × 600, so it is centred 220 pixels below the top.
constexpr PhysicalPosition kExpandedRight{1540, 220};
// Docked, only 12 pixels stay inside the right edge: x = 1920 − 12 = 1908, with the same centred y
// of 220.
constexpr PhysicalPosition kDockedRight{1908, 220};

// Members are destroyed in reverse order of declaration: state, whose spawner captures this
// fixture's threads, goes before threads joins them, and threads goes before clock and app.
struct TodayWindowFixture {
  TodayWindowFixture() {
    // Commands go into the fixture's own dispatcher, not the startup table. Both window states are
    // managed on the fake app so that the commands can find them.
    register_commands(dispatcher);
    app.states().manage(state);
    app.states().manage(std::make_shared<NativeAuxWindowState>());
  }

  ~TodayWindowFixture() {
    // Void all pending work, then let the fake time run until every thread has ended.
    if (auto runtime = state->runtime.lock()) {
      ++runtime.value()->animation_generation;
      ++runtime.value()->auto_hide_generation;
    }
    // The threads sleep on fake time, so they would never wake unless it advances. The real 1 ms
    // pause lets them run between advances.
    while (threads.running() > 0) {
      clock->advance(1s);
      std::this_thread::sleep_for(1ms);
    }
  }

  Result<Json> call(const std::string& command, const Json& arguments = Json::object(),
                    const std::string& caller = "main") {
    // Dispatches through the shared helper as though the window labelled caller sent it; that is
    // "main" unless given.
    return testing::call_command(dispatcher, app, command, arguments, caller);
  }

  // A failing ASSERT here ends only this helper, not the calling test, which continues after a
  // failed reply.
  void ok(const std::string& command, const Json& arguments = Json::object(), const std::string& caller = "main") {
    const auto reply = call(command, arguments, caller);
    ASSERT_TRUE(reply.ok()) << command << ": " << reply.error();
  }

  std::shared_ptr<FakeWindow> today() { return app.fake_window("today-floating"); }

  // Feeds the event through the startup handler as the shell would, so the routing by window label
  // is exercised too.
  void window_event(shell::WindowEventKind kind) {
    shell::WindowEvent event{kind};
    startup::handle_window_event(app, *today(), event);
  }

  // The user (or the window system) puts the window somewhere and the shell reports the move.
  void user_moves_to(PhysicalPosition position) {
    // The position is set on the fake first, because the event carries only its kind and the
    // handler must read the window itself.
    today()->position = position;
    window_event(shell::WindowEventKind::Moved);
  }

  // Waits for the next sleep of a runtime thread and answers its length.
  std::chrono::nanoseconds await_sleep() {
    // Every wait registered on the fake clock has an index. next_wait counts the waits the test
    // has consumed, and tests compare it with wait_count() to prove that no further sleep began.
    // With no deadline the result is nanoseconds::max(), which fails any equality check on a
    // length.
    const auto deadline = clock->await_wait(next_wait++);
    return deadline ? *deadline - clock->now() : std::chrono::nanoseconds::max();
  }

  // Runs the slide in progress to its end, step by step on the fake clock.
  void finish_slide() {
    // Each step is expected to sleep exactly 15 ms before the next, so a slide lasts 15 ms of fake
    // time per step.
    for (int step = 0; step < kTodayWindowAnimationSteps; ++step) {
      ASSERT_EQ(await_sleep(), 15ms);
      clock->advance(15ms);
    }
    // After its last sleep the thread sends the final state and exits. Waiting for zero makes sure
    // both have happened before the caller checks anything.
    threads.await_running(0);
  }

  void open_and_settle(const Json& arguments = {{"view", "today"}}) {
    ok("open_today_window", arguments);
    finish_slide();
  }

  // Reads the state straight from the app, without the dispatcher.
  Json state_json() { return get_today_window_state(app).value().to_json(); }

  // Keeps only the state broadcasts, in the order they were sent; the view change and other events
  // are left out.
  std::vector<Json> state_events() const {
    std::vector<Json> sent;
    for (const auto& event : app.events) {
      if (event.event == "quorvel:today-window-state") sent.push_back(event.payload);
    }
    return sent;
  }

  // In these tests each placement issues one set_size before its steps, so this count tells how
  // many slides have started.
  std::size_t placements() { return std::count(today()->operations.begin(), today()->operations.end(), "set_size"); }

  FakeApp app;
  // Shared with the state, so the runtime's sleeps and the test's advances use the same fake time.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(1'800'000'000);
  RecordedThreads threads;
  // Every runtime thread is handed to threads, which is why the tests can count the threads and
  // wait for them.
  std::shared_ptr<NativeTodayWindowState> state = std::make_shared<NativeTodayWindowState>(
      clock, [this](std::function<void()> work) { threads.start(std::move(work)); });
  CommandDispatcher dispatcher;
  std::size_t next_wait = 0;
};

// Builds the expected state JSON, with the key order of the command's dump in the first runtime
// test.
Json state(const char* edge, bool docked, bool pinned) {
  return Json{{"edge", edge}, {"docked", docked}, {"pinned", pinned}};
}

// Each step moves a fraction p = 1 − (1 − step/12)³ of the way, and the fraction of a pixel is
// dropped. Step 1 from the origin to (1540, 220): 1540 × 0.2297 = 353.8 → 353, and 220 × 0.2297 =
// 50.5 → 50.
TEST(TodayWindowAnimation, EasesOutCubicDroppingFractionsTowardsZeroAndEndsOnTheTarget) {
  struct Case {
    PhysicalPosition start;
    PhysicalPosition target;
    int step;
    PhysicalPosition expected;
  };
  const std::vector<Case> cases = {
      // p = 1 − (11/12)³ = 0.2297…, 1 − (1/2)³ = 0.875, 1 − (1/12)³ = 0.99942…
      {{0, 0}, {1540, 220}, 1, {353, 50}},
      {{0, 0}, {1540, 220}, 6, {1347, 192}},
      {{0, 0}, {1540, 220}, 11, {1539, 219}},
      {{0, 0}, {1540, 220}, 12, {1540, 220}},
      // Leftwards the fraction is dropped towards zero too, so the window lags behind, never ahead.
      {{1908, 220}, {1540, -100}, 1, {1824, 147}},
      {{1908, 220}, {1540, -100}, 11, {1541, -99}},
      {{1908, 220}, {1540, -100}, 12, {1540, -100}},
  };
  // In the leftward case, step 1 gives 1908 − 368 × 0.2297 = 1908 − 84.5. The move is cut to −84,
  // so x is 1824, and y is 220 − 73.5 → 220 − 73 = 147.
  for (const Case& test : cases) {
    EXPECT_EQ(today_window_animation_step(test.start, test.target, test.step), test.expected) << "step " << test.step;
  }
}

// Before any open, the state defaults to right, undocked and unpinned. Dock and expand fail, but
// close succeeds without creating a window and still logs its request.
TEST(TodayWindowRuntime, StateBeforeTheWindowEverOpenedIsRightUndockedUnpinned) {
  testing::LogCapture capture;
  TodayWindowFixture fixture;
  const auto reply = fixture.call("get_today_window_state");
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply.value().dump(), R"({"edge":"right","docked":false,"pinned":false})");
  EXPECT_EQ(fixture.call("dock_today_window").error(), "Today window is not available.");
  EXPECT_EQ(fixture.call("expand_today_window_if_docked").error(), "Today window is not available.");
  EXPECT_TRUE(fixture.call("close_today_window").ok());
  EXPECT_TRUE(fixture.app.created_windows.empty());
  EXPECT_NE(capture.text().find("[info] [today-window] close request"), std::string::npos) << capture.text();
}

TEST(TodayWindowRuntime, OpenCreatesTheWindowHiddenAndSlidesItToTheEdgeCentredAlongIt) {
  testing::LogCapture capture;
  TodayWindowFixture fixture;
  // This one call creates the window, shows it and starts the slide thread, which then waits on
  // the fake clock.
  fixture.ok("open_today_window", {{"view", "today"}});

  ASSERT_EQ(fixture.app.created_windows.size(), 1u);
  const shell::WindowDefinition& definition = fixture.app.created_windows[0];
  EXPECT_EQ(definition.label, "today-floating");
  EXPECT_EQ(definition.title, "今日任务");
  EXPECT_EQ(definition.page, "index.html");
  EXPECT_EQ(definition.width, 380);
  EXPECT_EQ(definition.height, 600);
  // The window is created hidden and frameless. It is shown only after set_size, and its first
  // set_position comes right after the show.
  EXPECT_FALSE(definition.visible || definition.resizable || definition.decorations || definition.shadow);
  EXPECT_TRUE(definition.always_on_top && definition.transparent);
  EXPECT_EQ(definition.initialization_script, "window.__QUORVEL_TODAY_INITIAL_VIEW__ = 'today';");

  const auto window = fixture.today();
  ASSERT_EQ(fixture.await_sleep(), 15ms);
  EXPECT_EQ(window->operations, (std::vector<std::string>{"set_title", "set_always_on_top", "set_skip_taskbar",
                                                          "set_size", "show", "set_position"}))
      << "the first step moves the window before the slide sleeps";
  EXPECT_TRUE(window->visible && window->always_on_top && window->skip_taskbar);
  EXPECT_EQ(window->size, (shell::PhysicalSize{380, 600}));
  // So far there are exactly two events: the view change sent to all windows and one state
  // broadcast at the start of the slide.
  ASSERT_EQ(fixture.app.events.size(), 2u);
  EXPECT_EQ(fixture.app.events[0].event, "quorvel:today-set-view");
  EXPECT_EQ(fixture.app.events[0].payload, Json("today"));
  EXPECT_FALSE(fixture.app.events[0].label) << "sent to every window";
  EXPECT_EQ(fixture.state_events(), std::vector<Json>{state("right", false, false)});

  // The fake window starts at the origin; each step eases it nearer and the last one lands on the target.
  const std::vector<PhysicalPosition> expected_steps = {{353, 50}, {1347, 192}, {1540, 220}};
  std::vector<PhysicalPosition> seen;
  // Step 1 ran before the first sleep, so only later steps wait first. Each position is read after
  // its step has run and before the clock moves on.
  for (int step = 1; step <= kTodayWindowAnimationSteps; ++step) {
    if (step > 1) {
      ASSERT_EQ(fixture.await_sleep(), 15ms);
    }
    if (step == 1 || step == 6 || step == 12) seen.push_back(window->position);
    fixture.clock->advance(15ms);
  }
  fixture.threads.await_running(0);
  EXPECT_EQ(seen, expected_steps);
  EXPECT_EQ(window->position, kExpandedRight);
  EXPECT_EQ(fixture.state_events().size(), 2u) << "the state is sent again when the slide ends";
  // animating is cleared once the slide completes.
  EXPECT_FALSE(fixture.state->runtime.lock().value()->animating);

  const std::string log = capture.text();
  // Each expected line is searched for with the module's log target in front, so the records must
  // carry that target.
  for (const char* line :
       {"[info] [today-window] open request view=today edge=right", "[info] [today-window] creating window view=today",
        "[info] [today-window] sync existing window view=today", "[info] [today-window] move mode=expanded edge=right",
        "[info] [today-window] target position=(1540, 220), size=(380, 600)"}) {
    EXPECT_NE(log.find(std::string("[quorvel_tandrel_lib::commands::window]") + line), std::string::npos)
        << line << "\n"
        << log;
  }
}

// When set_skip_taskbar fails, opening still places and shows the window, and a later dock slide
// runs too. The warning must appear once across both.
TEST(TodayWindowRuntime, APlatformThatCannotSkipTheTaskBarStillGetsTheWindowPlacedAndLogsItOnce) {
  testing::LogCapture capture;
  TodayWindowFixture fixture;
  // The fake window exists before the open, so the failing set_skip_taskbar is in place from the
  // first call.
  fixture.app.add_window("today-floating")
      ->fail_operation("set_skip_taskbar", "skip-taskbar is not supported on the wayland platform");
  fixture.open_and_settle();
  EXPECT_EQ(fixture.today()->position, kExpandedRight);
  EXPECT_TRUE(fixture.today()->visible);
  // Sent as the today window itself, as its own page would send it.
  fixture.ok("dock_today_window", Json::object(), "today-floating");
  fixture.finish_slide();
  EXPECT_EQ(fixture.today()->position, kDockedRight);
  const std::string log = capture.text();
  const std::string record = "[warning] [today-window] skip taskbar unavailable for today-floating";
  const auto first = log.find(record);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(record, first + 1), std::string::npos) << "logged once";
}

// An unrecognised view (calendar) or one with the wrong case (Memo) falls back to the today view
// and its title, and a null edge falls back to right. The left edge gives x = 0; the top edge
// gives x = (1920 − 380) / 2 = 770 and y = 0.
TEST(TodayWindowRuntime, OpenTitlesTheWindowByViewAndPlacesItAtTheRequestedEdge) {
  struct Case {
    Json arguments;
    const char* title;
    const char* view;
    PhysicalPosition expected;
  };
  const std::vector<Case> cases = {
      {{{"view", "memo"}, {"edge", "left"}}, "备忘录", "memo", {0, 220}},
      {{{"view", "calendar"}, {"edge", "top"}}, "今日任务", "today", {770, 0}},
      {{{"view", "Memo"}, {"edge", nullptr}}, "今日任务", "today", {1540, 220}},
  };
  for (const Case& test : cases) {
    // A fresh fixture for each case, since a second open would reuse the first window.
    TodayWindowFixture fixture;
    fixture.open_and_settle(test.arguments);
    EXPECT_EQ(fixture.app.created_windows[0].title, test.title);
    EXPECT_EQ(fixture.app.created_windows[0].initialization_script,
              std::string("window.__QUORVEL_TODAY_INITIAL_VIEW__ = '") + test.view + "';");
    EXPECT_EQ(fixture.app.events[0].payload, Json(test.view));
    EXPECT_EQ(fixture.today()->position, test.expected) << test.arguments.dump();
  }
}

// Closing hides the window rather than destroying it. The second open reuses it, retitles it and
// moves it to the new edge.
TEST(TodayWindowRuntime, OpeningAgainReusesTheWindowAndRetitlesIt) {
  TodayWindowFixture fixture;
  fixture.open_and_settle();
  fixture.ok("close_today_window");
  EXPECT_FALSE(fixture.today()->visible);
  fixture.open_and_settle({{"view", "memo"}, {"edge", "left"}});
  EXPECT_EQ(fixture.app.created_windows.size(), 1u);
  EXPECT_EQ(fixture.today()->title, "备忘录");
  EXPECT_TRUE(fixture.today()->visible);
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{0, 220}));
}

// The first blur at t = 0 sleeps until 650 ms. The second, at 300 ms, sleeps until 950 ms and
// voids the first. At 650 ms the first thread wakes, finds itself stale and exits, leaving one. At
// 949 ms the second is still asleep, and at 950 ms it docks.
TEST(TodayWindowRuntime, TwoFocusLossesWithinTheDelayDockOnce650MillisecondsAfterTheSecond) {
  TodayWindowFixture fixture;
  fixture.open_and_settle();
  const std::size_t placed = fixture.placements();

  fixture.window_event(shell::WindowEventKind::FocusLost);
  EXPECT_EQ(fixture.await_sleep(), 650ms);
  fixture.clock->advance(300ms);
  fixture.window_event(shell::WindowEventKind::FocusLost);
  EXPECT_EQ(fixture.await_sleep(), 650ms);

  fixture.clock->advance(350ms);
  fixture.threads.await_running(1);
  EXPECT_EQ(fixture.placements(), placed) << "the first delayed dock was voided by the second";
  EXPECT_EQ(fixture.state_json(), state("right", false, false));

  fixture.clock->advance(299ms);
  EXPECT_EQ(fixture.threads.running(), 1u);
  fixture.clock->advance(1ms);
  fixture.finish_slide();
  EXPECT_EQ(fixture.placements(), placed + 1);
  EXPECT_EQ(fixture.state_json(), state("right", true, false));
  EXPECT_EQ(fixture.today()->position, kDockedRight) << "docked where it was along the edge, 12 pixels showing";
}

// Two ways end the delay without a dock: a cancel while the thread sleeps, and the window having
// focus again when the thread wakes. A schedule sent by the page then docks even though the window
// is still focused.
TEST(TodayWindowRuntime, FocusBackOrACancelBeforeTheDelayEndsKeepsTheWindowExpanded) {
  TodayWindowFixture fixture;
  fixture.open_and_settle();
  const std::size_t placed = fixture.placements();

  fixture.window_event(shell::WindowEventKind::FocusLost);
  fixture.await_sleep();
  fixture.clock->advance(600ms);
  fixture.ok("cancel_today_window_auto_hide");
  fixture.clock->advance(50ms);
  fixture.threads.await_running(0);

  fixture.window_event(shell::WindowEventKind::FocusLost);
  fixture.await_sleep();
  fixture.today()->focused = true;
  fixture.clock->advance(650ms);
  fixture.threads.await_running(0);

  EXPECT_EQ(fixture.placements(), placed);
  EXPECT_EQ(fixture.state_json(), state("right", false, false));
  EXPECT_EQ(fixture.clock->wait_count(), fixture.next_wait) << "no slide started";

  // The page's own request skips the focus test.
  fixture.ok("schedule_today_window_auto_hide");
  fixture.await_sleep();
  fixture.clock->advance(650ms);
  fixture.finish_slide();
  EXPECT_EQ(fixture.state_json(), state("right", true, false));
}

// Each case first closes the window from the window itself, then schedules a delayed dock one way.
// When the delay ends, the hidden window must not be shown, moved or marked docked.
TEST(TodayWindowRuntime, AClosedWindowStaysHiddenWhenAPendingDelayedDockWakes) {
  const std::vector<std::function<void(TodayWindowFixture&)>> schedules = {
      // Hiding the focused window takes its focus away.
      [](TodayWindowFixture& fixture) { fixture.window_event(shell::WindowEventKind::FocusLost); },
      [](TodayWindowFixture& fixture) { fixture.ok("schedule_today_window_auto_hide"); },
  };
  for (const auto& schedule : schedules) {
    TodayWindowFixture fixture;
    fixture.open_and_settle();
    const std::size_t placed = fixture.placements();
    fixture.ok("close_today_window", Json::object(), "today-floating");
    schedule(fixture);
    ASSERT_EQ(fixture.await_sleep(), 650ms);
    fixture.clock->advance(650ms);
    fixture.threads.await_running(0);
    EXPECT_FALSE(fixture.today()->visible);
    EXPECT_EQ(fixture.placements(), placed);
    EXPECT_EQ(fixture.state_json(), state("right", false, false));
  }
}

// The drag flag is set after step 2 has moved the window and before the next step. The woken
// thread stops where it is, takes no further sleep and sends no end state.
TEST(TodayWindowRuntime, ADragStartStopsARunningSlideWhereItIs) {
  TodayWindowFixture fixture;
  fixture.ok("open_today_window", {{"view", "today"}});
  fixture.await_sleep();
  fixture.clock->advance(15ms);
  fixture.await_sleep();
  // Read after the second sleep began, so this is the position after step 2.
  const PhysicalPosition second_step = fixture.today()->position;
  ASSERT_NE(second_step, kExpandedRight);
  const std::size_t sent = fixture.app.events.size();

  fixture.ok("set_today_window_dragging", {{"dragging", true}}, "today-floating");
  fixture.clock->advance(15ms);
  fixture.threads.await_running(0);
  EXPECT_EQ(fixture.today()->position, second_step);
  EXPECT_EQ(fixture.clock->wait_count(), fixture.next_wait) << "the slide took no further step";
  EXPECT_EQ(fixture.app.events.size(), sent) << "a stopped slide does not announce an end";
  EXPECT_FALSE(fixture.state->runtime.lock().value()->animating);
}

// A drag within reach of the left edge snaps the window flush at once (x 20 → 0) and announces
// left. The drop then docks there with 12 pixels showing: x = 12 − 380 = −368, keeping the dragged
// y of 320.
TEST(TodayWindowRuntime, DroppingAtAnEdgeAfterAPreviewSnapDocksThere) {
  TodayWindowFixture fixture;
  fixture.open_and_settle();
  fixture.ok("set_today_window_dragging", {{"dragging", true}}, "today-floating");

  fixture.user_moves_to({20, 300});
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{0, 300})) << "snapped flush at once, without a slide";
  EXPECT_EQ(fixture.state_events().back(), state("left", false, false));
  EXPECT_EQ(fixture.threads.running(), 0u);

  // Moves along the same edge leave the window to the drag.
  const std::size_t operations = fixture.today()->operations.size();
  fixture.user_moves_to({0, 320});
  EXPECT_EQ(fixture.today()->operations.size(), operations);
  // Pushed past the edge, it is snapped back.
  fixture.user_moves_to({-40, 320});
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{0, 320}));

  fixture.ok("set_today_window_dragging", {{"dragging", false}}, "today-floating");
  fixture.finish_slide();
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{12 - 380, 320}));
  EXPECT_EQ(fixture.state_json(), state("left", true, false));
  EXPECT_EQ(fixture.state_events().back(), state("left", true, false));
}

// The drop is judged by where the window is when it lands, not by the last snap preview. At x =
// 900 it is away from every edge, so no slide starts and the runtime marks it detached.
TEST(TodayWindowRuntime, DroppingAwayFromThePreviewedEdgeLeavesTheWindowDetached) {
  TodayWindowFixture fixture;
  fixture.open_and_settle();
  fixture.ok("set_today_window_dragging", {{"dragging", true}}, "today-floating");
  fixture.user_moves_to({20, 300});
  // The drop lands elsewhere before any move event reports it.
  fixture.today()->position = {900, 300};
  fixture.ok("set_today_window_dragging", {{"dragging", false}}, "today-floating");
  EXPECT_EQ(fixture.threads.running(), 0u);
  EXPECT_TRUE(fixture.state->runtime.lock().value()->detached);
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{900, 300}));
}

// A detached window ignores the blur delay: after 650 ms nothing has moved and the state is
// unchanged. Moved near the right edge afterwards, outside a drag, it snaps flush (x 1530 → 1540),
// and the next blur docks it at x = 1908 with y 300 kept.
TEST(TodayWindowRuntime, DroppedInTheMiddleItStaysDetachedAndDoesNotDockUntilMovedToAnEdge) {
  TodayWindowFixture fixture;
  fixture.open_and_settle();
  const std::size_t placed = fixture.placements();
  fixture.ok("set_today_window_dragging", {{"dragging", true}}, "today-floating");
  fixture.user_moves_to({900, 300});
  fixture.ok("set_today_window_dragging", {{"dragging", false}}, "today-floating");
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{900, 300}));

  fixture.window_event(shell::WindowEventKind::FocusLost);
  fixture.await_sleep();
  fixture.clock->advance(650ms);
  fixture.threads.await_running(0);
  EXPECT_EQ(fixture.placements(), placed);
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{900, 300}));
  EXPECT_EQ(fixture.state_json(), state("right", false, false));

  fixture.user_moves_to({1530, 300});
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{1540, 300}));
  fixture.window_event(shell::WindowEventKind::FocusLost);
  fixture.await_sleep();
  fixture.clock->advance(650ms);
  fixture.finish_slide();
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{1908, 300}));
  EXPECT_EQ(fixture.state_json(), state("right", true, false));
}

// While the window is pinned, moves do not snap, and neither a blur nor the page's schedule docks
// it. The explicit dock command still does, and it picks the left edge because the window was left
// at x = 20.
TEST(TodayWindowRuntime, PinnedIgnoresMovesAndAutomaticDockingButTheDockCommandStillDocksIt) {
  TodayWindowFixture fixture;
  fixture.open_and_settle();
  fixture.ok("set_today_window_pinned", {{"pinned", true}}, "today-floating");
  EXPECT_EQ(fixture.state_events().back(), state("right", false, true));
  const std::size_t operations = fixture.today()->operations.size();

  fixture.user_moves_to({20, 300});
  EXPECT_EQ(fixture.today()->operations.size(), operations) << "no snap while pinned";
  fixture.window_event(shell::WindowEventKind::FocusLost);
  fixture.await_sleep();
  fixture.clock->advance(650ms);
  fixture.threads.await_running(0);
  fixture.ok("schedule_today_window_auto_hide");
  fixture.await_sleep();
  fixture.clock->advance(650ms);
  fixture.threads.await_running(0);
  EXPECT_EQ(fixture.today()->operations.size(), operations) << "no automatic dock while pinned";

  fixture.ok("dock_today_window", Json::object(), "today-floating");
  fixture.finish_slide();
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{12 - 380, 300}));
  EXPECT_EQ(fixture.state_json(), state("left", true, true));
  // Expand is refused while pinned even though the window is docked, and the command answers
  // false.
  EXPECT_EQ(fixture.call("expand_today_window_if_docked", Json::object(), "today-floating").value(), Json(false));

  // Pinning clears docked without moving the window.
  fixture.ok("set_today_window_pinned", {{"pinned", true}}, "today-floating");
  EXPECT_EQ(fixture.state_json(), state("left", false, true));
  EXPECT_EQ(fixture.today()->position, (PhysicalPosition{12 - 380, 300}));
}

// At (1000, 400) the window spans x 1000–1380 and y 400–1000, away from every edge. Dock falls
// back to the right edge and re-centres the window along it, so y returns to 220.
TEST(TodayWindowRuntime, DockNearNoEdgeUsesTheFallbackEdgeCentredAndExpandBringsItBack) {
  TodayWindowFixture fixture;
  fixture.open_and_settle();
  // The window is not docked yet, so expand does nothing and answers false.
  EXPECT_EQ(fixture.call("expand_today_window_if_docked", Json::object(), "main").value(), Json(false));
  fixture.today()->position = {1000, 400};  // nearer the right, away from every edge
  fixture.ok("dock_today_window");
  fixture.finish_slide();
  EXPECT_EQ(fixture.today()->position, kDockedRight);
  EXPECT_EQ(fixture.state_json(), state("right", true, false));

  const auto expanded = fixture.call("expand_today_window_if_docked");
  ASSERT_TRUE(expanded.ok());
  EXPECT_EQ(expanded.value(), Json(true));
  fixture.finish_slide();
  EXPECT_EQ(fixture.today()->position, kExpandedRight);
  EXPECT_EQ(fixture.state_json(), state("right", false, false));
}

// Each block builds its own app, so one failure cannot leak into the next.
TEST(TodayWindowRuntime, FailuresComeBackAsTheirTexts) {
  {
    TodayWindowFixture fixture;
    // An unknown edge is rejected while the arguments are parsed, before any window is created.
    EXPECT_EQ(fixture.call("open_today_window", {{"view", "today"}, {"edge", "bottom"}}).error(),
              "invalid args `edge` for command `open_today_window`: unknown variant `bottom`, expected one of "
              "`left`, `right`, `top`");
    EXPECT_TRUE(fixture.app.created_windows.empty());
  }
  {
    testing::LogCapture capture;
    // create_window always fails here. Without the fixture, the states are managed by hand, and
    // open_today_window is called directly rather than through the dispatcher.
    struct RefusingApp : FakeApp {
      Result<std::shared_ptr<shell::Window>> create_window(const shell::WindowDefinition&) override {
        return fail("no display");
      }
    } refusing;
    refusing.states().manage(std::make_shared<NativeTodayWindowState>());
    refusing.states().manage(std::make_shared<NativeAuxWindowState>());
    EXPECT_EQ(open_today_window(refusing, "today", std::nullopt).error(), "Failed to create today window: no display");
    EXPECT_NE(capture.text().find("[error] Failed to create today window: no display"), std::string::npos);
  }
  {
    TodayWindowFixture fixture;
    // With no monitor there is nowhere to place the window, so open fails.
    fixture.app.monitor_list.clear();
    EXPECT_EQ(fixture.call("open_today_window", {{"view", "today"}}).error(),
              "No monitor available for floating today window.");
  }
  {
    testing::LogCapture capture;
    TodayWindowFixture fixture;
    // The first slide step's set_position fails before any sleep. The thread logs the failure and
    // ends, so waiting for zero threads needs no clock advance.
    fixture.app.add_window("today-floating")->fail_operation("set_position", "window is gone");
    fixture.ok("open_today_window", {{"view", "today"}});
    fixture.threads.await_running(0);
    EXPECT_NE(capture.text().find("[error] [today-window] animation step failed: window is gone"), std::string::npos)
        << capture.text();
  }
  {
    TodayWindowFixture fixture;
    fixture.open_and_settle();
    // Poisoning the runtime lock makes every command that reads or changes the runtime fail with
    // the same text, including those that take arguments.
    fixture.state->runtime.poison();
    for (const char* command : {"get_today_window_state", "dock_today_window", "expand_today_window_if_docked",
                                "schedule_today_window_auto_hide", "cancel_today_window_auto_hide"}) {
      EXPECT_EQ(fixture.call(command).error(), "poisoned lock: another task failed inside") << command;
    }
    EXPECT_EQ(fixture.call("set_today_window_pinned", {{"pinned", true}}).error(),
              "poisoned lock: another task failed inside");
    EXPECT_EQ(fixture.call("set_today_window_dragging", {{"dragging", true}}).error(),
              "poisoned lock: another task failed inside");
  }
}

// Ends the application's loop as the shell does, and lets the fake time run once the end has begun.
void end_loop_while(TodayWindowFixture& fixture, std::chrono::nanoseconds time_passing) {
  // finish_window_work blocks until the runtime threads finish, so it runs on its own thread while
  // this one drives the clock.
  std::thread finisher([&fixture] { startup::finish_window_work(fixture.app); });
  while (!fixture.state->stopping()) std::this_thread::sleep_for(1ms);
  // The clock moves only after stopping() turns true, so the sleeping threads wake into a stopping
  // runtime. Advancing earlier could let them dock or step before the stop.
  fixture.clock->advance(time_passing);
  finisher.join();
  // The end returned once every thread's work was over; each thread still has its own last step,
  // leaving the recorder, after that.
  fixture.threads.await_running(0);
}

// The application ends while a slide or a delayed dock is under way: their threads hold it, so it
// waits for them, and they stop at their next look without touching it again.
TEST(TodayWindowRuntime, AtTheEndOfTheLoopRunningWorkStopsAndNoNewWorkStarts) {
  {
    TodayWindowFixture fixture;
    fixture.open_and_settle();
    const std::size_t placed = fixture.placements();
    const std::size_t sent = fixture.app.events.size();
    fixture.window_event(shell::WindowEventKind::FocusLost);
    ASSERT_EQ(fixture.await_sleep(), 650ms);
    // The delayed dock's thread wakes at 650 ms, after the stop has begun.
    end_loop_while(fixture, 650ms);
    EXPECT_EQ(fixture.placements(), placed) << "the delayed dock did nothing";
    EXPECT_EQ(fixture.app.events.size(), sent);
    EXPECT_EQ(fixture.state_json(), state("right", false, false));

    // Afterwards nothing starts a thread any more; the commands still answer.
    fixture.window_event(shell::WindowEventKind::FocusLost);
    fixture.ok("dock_today_window", Json::object(), "today-floating");
    EXPECT_EQ(fixture.threads.running(), 0u);
    EXPECT_EQ(fixture.clock->wait_count(), fixture.next_wait) << "neither a delayed dock nor a slide started";
  }
  {
    TodayWindowFixture fixture;
    fixture.ok("open_today_window", {{"view", "today"}});
    ASSERT_EQ(fixture.await_sleep(), 15ms);
    const PhysicalPosition first_step = fixture.today()->position;
    const std::size_t sent = fixture.app.events.size();
    // One step's 15 ms sleep is pending; this advance wakes it into the stopping runtime.
    end_loop_while(fixture, 15ms);
    EXPECT_EQ(fixture.today()->position, first_step) << "the slide took no further step";
    EXPECT_EQ(fixture.app.events.size(), sent) << "a stopped slide does not announce an end";
  }
}

// build_command_dispatcher must register all nine names. With queue_async_tasks set, dispatching
// open returns before answering, and the reply arrives only when run_async_tasks runs the single
// queued task.
TEST(TodayWindowCommands, TheTableHasAllNineAndOpenRunsOffTheMainThread) {
  const auto table = startup::build_command_dispatcher();
  for (const char* name :
       {"open_today_window", "close_today_window", "dock_today_window", "expand_today_window_if_docked",
        "set_today_window_pinned", "set_today_window_dragging", "get_today_window_state",
        "schedule_today_window_auto_hide", "cancel_today_window_auto_hide"}) {
    EXPECT_TRUE(table->contains(name)) << name;
  }

  TodayWindowFixture fixture;
  fixture.app.queue_async_tasks = true;
  std::optional<Result<Json>> reply;
  fixture.dispatcher.dispatch(CommandContext{fixture.app, fixture.app.add_window("main")}, "open_today_window",
                              {{"view", "memo"}}, [&reply](Result<Json> answer) { reply.emplace(std::move(answer)); });
  EXPECT_FALSE(reply) << "waits for the async runner";
  EXPECT_EQ(fixture.app.run_async_tasks(), 1u);
  ASSERT_TRUE(reply && reply->ok());
  fixture.finish_slide();
  EXPECT_EQ(fixture.today()->title, "备忘录");
}

// With no today window state registered, a blur on the today window cannot schedule a dock. The
// handler logs the failure instead of returning it.
TEST(TodayWindowEvents, AFailedBlurDockIsLoggedAndOtherWindowsMovesAreIgnored) {
  testing::LogCapture capture;
  FakeApp app;  // no today window state registered
  auto today = app.add_window("today-floating");
  shell::WindowEvent blur{shell::WindowEventKind::FocusLost};
  startup::handle_window_event(app, *today, blur);
  EXPECT_NE(capture.text().find("[quorvel_tandrel_lib][error] [today-window] schedule blur dock failed: "
                                "the today window state is not registered"),
            std::string::npos)
      << capture.text();

  TodayWindowFixture fixture;
  fixture.open_and_settle();
  const std::size_t operations = fixture.today()->operations.size();
  auto main = fixture.app.add_window("main");
  fixture.today()->position = {20, 300};
  shell::WindowEvent moved{shell::WindowEventKind::Moved};
  // A move reported by the main window is not applied to the today window. The today window sits
  // 20 pixels from the left edge, where a move of its own would snap it.
  startup::handle_window_event(fixture.app, *main, moved);
  EXPECT_EQ(fixture.today()->operations.size(), operations);
}

}  // namespace
}  // namespace quorvel::commands::window
