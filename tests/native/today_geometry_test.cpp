/*
 * Tests the placement math for the floating today window. It covers the target position against
 * the left, right or top edge of the work area, expanded or docked, plus snap-edge detection, the
 * beyond-edge check and the fallback edge. Each case builds a fake app holding one today-floating
 * window with a chosen monitor, position and size. It then calls a geometry function, which reads
 * the window through the shell and returns a result or the shell's error text. Target sizes,
 * docked strips and snap distances are logical values multiplied by the monitor scale: 380 × 600,
 * 12 and 32.
 */
#include "commands/window/today_geometry.h"

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace quorvel::commands::window {
namespace {

using shell::Monitor;
using shell::PhysicalPosition;
using shell::PhysicalSize;
using testing::FakeApp;

// Work areas of the fake monitors, with the origins off zero so that offsets are not forgotten.
const Monitor kScale1{"scale-1", {0, 0}, {1920, 1080}, {0, 25}, {1920, 1015}, 1.0};
const Monitor kScale125{"scale-1.25", {1920, 0}, {2400, 1600}, {1920, 0}, {2400, 1560}, 1.25};
const Monitor kScale2{"scale-2", {0, 0}, {2880, 1800}, {0, 50}, {2880, 1750}, 2.0};
// 12 × 1.125 = 13.5 and 380 × 1.125 = 427.5: halves round away from zero.
const Monitor kScale1125{"scale-1.125", {0, 0}, {2160, 1215}, {0, 0}, {2160, 1215}, 1.125};
// A work area narrower and shorter than the window, for cases where centring and clamping cannot
// fit it.
const Monitor kNarrow{"narrow", {100, 0}, {300, 500}, {100, 0}, {300, 500}, 1.0};

struct GeometryFixture {
  // Position defaults to the origin and size to 380 × 600 physical pixels.
  explicit GeometryFixture(const Monitor& monitor, PhysicalPosition position = {}, PhysicalSize size = {380, 600}) {
    window->monitor = monitor;
    window->position = position;
    window->size = size;
  }

  FakeApp app;
  // Declared after app so the window is added to an existing fake; the constructor body then sets
  // its monitor, position and size.
  std::shared_ptr<testing::FakeWindow> window = app.add_window("today-floating");
};

std::string describe(const Monitor& monitor, PhysicalPosition at) {
  return monitor.name + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
}

TEST(TodayWindowEdge, ReadsAndWritesTheThreeNamesAndRefusesAnyOther) {
  for (const auto edge : {TodayWindowEdge::Left, TodayWindowEdge::Right, TodayWindowEdge::Top}) {
    const auto parsed = parse_today_window_edge(today_window_edge_name(edge));
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value(), edge);
  }
  EXPECT_EQ(today_window_edge_name(TodayWindowEdge::Top), "top");
  // Parsing is exact and case-sensitive, with no trimming, and the error repeats the given text.
  for (const char* other : {"bottom", "Left", "", " right"}) {
    const auto parsed = parse_today_window_edge(other);
    ASSERT_FALSE(parsed.ok()) << other;
    EXPECT_EQ(parsed.error(), "unknown variant `" + std::string(other) + "`, expected one of `left`, `right`, `top`");
  }
}

TEST(TodayWindowTargetPosition, PlacesTheWindowAgainstEachEdgeExpandedOrDocked) {
  struct Case {
    const Monitor* monitor;
    PhysicalPosition current;
    TodayWindowEdge edge;
    bool docked;
    bool keep_position;
    PhysicalPosition expected;
    PhysicalSize size;
  };
  using enum TodayWindowEdge;
  // Docked positions leave 12 logical pixels on screen. At scale 1, docked right gives 1920 − 12 =
  // 1908, docked left −380 + 12 = −368, and docked top 25 − 600 + 12 = −563. Expanded top centres
  // x at (1920 − 380) / 2 = 770.
  const std::vector<Case> cases = {
      // Centred along the edge: (1015 − 600) / 2 = 207 below the work area's top.
      {&kScale1, {5, 5}, Right, false, false, {1540, 232}, {380, 600}},
      {&kScale1, {5, 5}, Right, true, false, {1908, 232}, {380, 600}},
      {&kScale1, {5, 5}, Left, false, false, {0, 232}, {380, 600}},
      {&kScale1, {5, 5}, Left, true, false, {-368, 232}, {380, 600}},
      {&kScale1, {5, 5}, Top, false, false, {770, 25}, {380, 600}},
      {&kScale1, {5, 5}, Top, true, false, {770, -563}, {380, 600}},
      // Keeping the position: a window dragged partly off the bottom comes back inside.
      {&kScale1, {500, 900}, Left, false, true, {0, 440}, {380, 600}},
      {&kScale1, {500, 900}, Right, true, true, {1908, 440}, {380, 600}},
      {&kScale1, {-200, -50}, Top, false, true, {0, 25}, {380, 600}},
      {&kScale1, {1800, 100}, Top, true, true, {1540, -563}, {380, 600}},
      // Scale 1.25: 475 × 750, a 15-pixel strip; (2400 − 475) / 2 = 962 truncated.
      {&kScale125, {0, 0}, Right, false, false, {3845, 405}, {475, 750}},
      {&kScale125, {0, 0}, Right, true, false, {4305, 405}, {475, 750}},
      {&kScale125, {0, 0}, Left, true, false, {1460, 405}, {475, 750}},
      {&kScale125, {0, 0}, Top, false, false, {2882, 0}, {475, 750}},
      {&kScale125, {2500, 300}, Top, true, true, {2500, -735}, {475, 750}},
      // Scale 2: 760 × 1200 docked at the right of a 2880-pixel work area leaves 24 pixels visible.
      {&kScale2, {0, 0}, Right, true, false, {2856, 325}, {760, 1200}},
      {&kScale2, {0, 0}, Right, false, false, {2120, 325}, {760, 1200}},
      {&kScale2, {0, 0}, Left, true, false, {-736, 325}, {760, 1200}},
      {&kScale2, {100, 700}, Top, true, true, {100, -1126}, {760, 1200}},
      {&kScale1125, {0, 0}, Right, true, false, {2146, 270}, {428, 675}},
      {&kScale1125, {0, 0}, Left, true, false, {-414, 270}, {428, 675}},
      // A work area smaller than the window: its origin wins over centring and clamping.
      {&kNarrow, {0, 0}, Top, false, false, {100, 0}, {380, 600}},
      {&kNarrow, {150, 10}, Top, false, true, {100, 0}, {380, 600}},
      {&kNarrow, {150, 10}, Right, false, true, {20, 0}, {380, 600}},
  };
  // With keep_position the position is clamped into the work area: at y 900 the largest allowed y
  // is 25 + 1015 − 600 = 440. At scale 1.125, 427.5 rounds to 428 and 13.5 to 14, so docked right
  // is 2160 − 14 = 2146. In kNarrow, right expanded gives x = 100 + 300 − 380 = 20, and y falls
  // back to 0.
  for (const Case& test : cases) {
    GeometryFixture fixture(*test.monitor, test.current);
    // The target size comes from the monitor scale, not from the window, so every case passes with
    // the fixture's 380 × 600 physical size.
    const auto target =
        today_window_target_position(fixture.app, *fixture.window, test.docked, test.edge, test.keep_position);
    const std::string what = describe(*test.monitor, test.current) + " to " +
                             std::string(today_window_edge_name(test.edge)) + (test.docked ? " docked" : " expanded") +
                             (test.keep_position ? " keeping position" : " centred");
    ASSERT_TRUE(target.ok()) << what;
    EXPECT_EQ(target.value().position, test.expected) << what;
    EXPECT_EQ(target.value().size, test.size) << what;
  }
}

TEST(TodayWindowTargetPosition, UsesThePrimaryMonitorForAWindowOnNoneAndFailsWithoutAny) {
  GeometryFixture fixture(kScale1);
  fixture.window->monitor.reset();
  fixture.app.monitor_list = {kScale2, kScale1};
  // The window reports no monitor, so the app's monitor list is used. The expected point is
  // kScale2's docked-right position: 2880 − 24 = 2856 and 50 + (1750 − 1200) / 2 = 325.
  const auto on_primary =
      today_window_target_position(fixture.app, *fixture.window, true, TodayWindowEdge::Right, false);
  ASSERT_TRUE(on_primary.ok());
  EXPECT_EQ(on_primary.value().position, (PhysicalPosition{2856, 325}));

  // With no monitor at all, placement and snap detection fail with the same message.
  fixture.app.monitor_list.clear();
  EXPECT_EQ(today_window_target_position(fixture.app, *fixture.window, false, TodayWindowEdge::Right, false).error(),
            "No monitor available for floating today window.");
  EXPECT_EQ(detect_today_window_snap_edge(fixture.app, *fixture.window).error(),
            "No monitor available for floating today window.");
}

TEST(TodayWindowTargetPosition, QueryFailuresReturnTheShellsText) {
  GeometryFixture fixture(kScale1);
  fixture.window->fail_operation("outer_position", "window is gone");
  // Centred placement never reads the window position, so a failing position query matters only
  // when keeping position or detecting a snap.
  EXPECT_TRUE(today_window_target_position(fixture.app, *fixture.window, false, TodayWindowEdge::Right, false).ok())
      << "centring reads no position";
  EXPECT_EQ(today_window_target_position(fixture.app, *fixture.window, false, TodayWindowEdge::Right, true).error(),
            "window is gone");
  EXPECT_EQ(detect_today_window_snap_edge(fixture.app, *fixture.window).error(), "window is gone");
  // A failing monitor query fails placement even when centring.
  fixture.window->fail_operation("current_monitor", "no screen answer");
  EXPECT_EQ(today_window_target_position(fixture.app, *fixture.window, false, TodayWindowEdge::Left, false).error(),
            "no screen answer");
}

TEST(TodayWindowSnapEdge, FindsTheEdgeWithinTheScaledSnapDistance) {
  struct Case {
    const Monitor* monitor;
    PhysicalPosition at;
    PhysicalSize size;
    std::optional<TodayWindowEdge> expected;
  };
  using enum TodayWindowEdge;
  const PhysicalSize window{380, 600};
  // The snap distance is 32 logical pixels scaled. The top snaps at y ≤ 25 + 32 = 57 at scale 1, y
  // ≤ 0 + 40 at 1.25 and y ≤ 50 + 64 = 114 at 2. A side snaps when the window's near edge is
  // within that distance: right at 1508 + 380 = 1888 = 1920 − 32.
  const std::vector<Case> cases = {
      // Exactly 32 logical pixels below the work area's top snaps to the top; one pixel lower does not.
      {&kScale1, {700, 57}, window, Top},
      {&kScale1, {700, 58}, window, std::nullopt},
      {&kScale125, {2500, 40}, {475, 750}, Top},
      {&kScale125, {2500, 41}, {475, 750}, std::nullopt},
      {&kScale2, {700, 114}, {760, 1200}, Top},
      {&kScale2, {700, 115}, {760, 1200}, std::nullopt},
      {&kScale1, {700, -300}, window, Top},
      // The top wins over a side.
      {&kScale1, {0, 30}, window, Top},
      {&kScale1, {32, 300}, window, Left},
      {&kScale1, {33, 300}, window, std::nullopt},
      {&kScale1, {-200, 300}, window, Left},
      {&kScale1, {1508, 300}, window, Right},
      {&kScale1, {1507, 300}, window, std::nullopt},
      {&kScale1, {1800, 300}, window, Right},
      {&kScale125, {1960, 300}, {475, 750}, Left},
      {&kScale125, {1961, 300}, {475, 750}, std::nullopt},
      {&kScale2, {3880 - 2880, 300}, {760, 1200}, std::nullopt},
      {&kScale2, {2056, 300}, {760, 1200}, Right},
      {&kScale2, {2055, 300}, {760, 1200}, std::nullopt},
      // In a narrow work area a window touches both side zones: the nearer side wins, the left on a tie.
      {&kNarrow, {110, 300}, {280, 600}, Left},
      {&kNarrow, {108, 300}, {280, 600}, Left},
      {&kNarrow, {112, 300}, {280, 600}, Right},
  };
  // In kNarrow at x 110 both gaps are 10, so the left wins the tie; at 108 the gaps are 8 and 12,
  // and at 112 they are 12 and 8.
  for (const Case& test : cases) {
    GeometryFixture fixture(*test.monitor, test.at, test.size);
    const auto edge = detect_today_window_snap_edge(fixture.app, *fixture.window);
    ASSERT_TRUE(edge.ok()) << describe(*test.monitor, test.at);
    EXPECT_EQ(edge.value(), test.expected) << describe(*test.monitor, test.at);
  }
}

TEST(TodayWindowBeyondEdge, CountsMoreThanHalfTheSnapDistancePastTheEdge) {
  struct Case {
    const Monitor* monitor;
    PhysicalPosition at;
    PhysicalSize size;
    TodayWindowEdge edge;
    bool expected;
  };
  using enum TodayWindowEdge;
  // Half the snap distance is 16 logical pixels, scaled to 20 at 1.25 and 32 at 2. The window must
  // be strictly more than that past the work-area edge, so −17 counts at scale 1 but −32 does not
  // at scale 2.
  const std::vector<Case> cases = {
      // 17 logical pixels past the left edge is beyond it; 16 is not.
      {&kScale1, {-17, 300}, {380, 600}, Left, true},
      {&kScale1, {-16, 300}, {380, 600}, Left, false},
      {&kScale125, {1920 - 21, 300}, {475, 750}, Left, true},
      {&kScale125, {1920 - 20, 300}, {475, 750}, Left, false},
      {&kScale2, {-34, 300}, {760, 1200}, Left, true},
      {&kScale2, {-32, 300}, {760, 1200}, Left, false},
      {&kScale1, {1920 - 380 + 17, 300}, {380, 600}, Right, true},
      {&kScale1, {1920 - 380 + 16, 300}, {380, 600}, Right, false},
      {&kScale2, {2880 - 760 + 33, 300}, {760, 1200}, Right, true},
      {&kScale2, {2880 - 760 + 32, 300}, {760, 1200}, Right, false},
      {&kScale1, {700, 25 - 17}, {380, 600}, Top, true},
      {&kScale1, {700, 25 - 16}, {380, 600}, Top, false},
      {&kScale2, {700, 50 - 33}, {760, 1200}, Top, true},
      {&kScale2, {700, 50 - 32}, {760, 1200}, Top, false},
      // Past one edge is not past another.
      {&kScale1, {-100, 300}, {380, 600}, Right, false},
  };
  for (const Case& test : cases) {
    GeometryFixture fixture(*test.monitor, test.at, test.size);
    EXPECT_EQ(is_today_window_beyond_edge(fixture.app, *fixture.window, test.edge), test.expected)
        << describe(*test.monitor, test.at) << " " << today_window_edge_name(test.edge);
  }
}

TEST(TodayWindowBeyondEdge, AnythingUnreadableCountsAsNotBeyond) {
  // At −500 the window is far past the left edge, so only the injected failures below can make the
  // answer false.
  GeometryFixture fixture(kScale1, {-500, 300});
  ASSERT_TRUE(is_today_window_beyond_edge(fixture.app, *fixture.window, TodayWindowEdge::Left));
  fixture.window->fail_operation("outer_size", "window is gone");
  EXPECT_FALSE(is_today_window_beyond_edge(fixture.app, *fixture.window, TodayWindowEdge::Left));
  // Clears the size failure so the next false comes only from having no monitor.
  fixture.window->failures.clear();
  fixture.window->monitor.reset();
  fixture.app.monitor_list.clear();
  EXPECT_FALSE(is_today_window_beyond_edge(fixture.app, *fixture.window, TodayWindowEdge::Left));
}

TEST(TodayWindowFallbackEdge, ChoosesTheTopByUnscaledPixelsThenTheSideWithTheSmallerGap) {
  struct Case {
    const Monitor* monitor;
    PhysicalPosition at;
    PhysicalSize size;
    TodayWindowEdge expected;
  };
  using enum TodayWindowEdge;
  // The top is chosen when y is within 32 unscaled pixels of the work area's top. Otherwise the
  // side with the smaller gap wins: at x 800 the gaps are 800 and 1920 − 1180 = 740, giving Right.
  // At 770 both gaps are 770 and Left wins.
  const std::vector<Case> cases = {
      {&kScale1, {700, 57}, {380, 600}, Top},
      {&kScale1, {700, 58}, {380, 600}, Left},
      // 32 pixels, not scaled, even at scale 2.
      {&kScale2, {700, 82}, {760, 1200}, Top},
      {&kScale2, {700, 83}, {760, 1200}, Left},
      {&kScale1, {800, 300}, {380, 600}, Right},
      {&kScale1, {770, 300}, {380, 600}, Left},
      {&kScale1, {769, 300}, {380, 600}, Left},
      {&kScale1, {771, 300}, {380, 600}, Right},
  };
  for (const Case& test : cases) {
    GeometryFixture fixture(*test.monitor, test.at, test.size);
    EXPECT_EQ(fallback_today_window_edge(fixture.app, *fixture.window), test.expected)
        << describe(*test.monitor, test.at);
  }
  GeometryFixture unreadable(kScale1, {0, 300});
  unreadable.window->fail_operation("outer_position", "window is gone");
  // An unreadable position gives Right.
  EXPECT_EQ(fallback_today_window_edge(unreadable.app, *unreadable.window), Right);
}

}  // namespace
}  // namespace quorvel::commands::window
