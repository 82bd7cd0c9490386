/*
 * Computes the today window's geometry in physical pixels of the monitor that holds it: where it
 * goes at an edge, which edge a dragged frame is near, whether it was pushed past an edge, and
 * which edge to dock at when it is near none. Each entry point first resolves the monitor through
 * today_window_monitor, and most then read the frame through frame_of; none of them moves the
 * window. Work area and frame values are widened to 64 bits before any sum, and only the returned
 * placement is narrowed back to 32-bit position and unsigned size.
 */
#include "commands/window/today_geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/window/physical_pixels.h"

namespace quorvel::commands::window {
namespace {

// The fallback edge choice looks for the top in unscaled pixels.
constexpr int64_t kFallbackTopDistance = 32;

// The work area and the window in 64-bit arithmetic, so sums near the 32-bit limits cannot wrap.
struct Area {
  int64_t x;
  int64_t y;
  int64_t width;
  int64_t height;
  double scale;
};

// Copies the monitor's work area and scale factor into the 64-bit Area that every calculation
// below uses.
Area work_area_of(const shell::Monitor& monitor) {
  return Area{monitor.work_area_position.x, monitor.work_area_position.y, monitor.work_area_size.width,
              monitor.work_area_size.height, monitor.scale_factor};
}

struct WindowFrame {
  int64_t x;
  int64_t y;
  int64_t width;
};

// Reads the outer position, then the outer size, returning the first failure. The height is not
// kept because no caller here needs it.
Result<WindowFrame> frame_of(const shell::Window& window) {
  const auto position = window.outer_position();
  if (!position) return position.take_error();
  const auto size = window.outer_size();
  if (!size) return size.take_error();
  return WindowFrame{position.value().x, position.value().y, size.value().width};
}

// The snap zone in physical pixels, never below one. For example, a scale of 1.5 gives lround(48)
// = 48.
int64_t snap_distance(double scale) {
  return std::max<int64_t>(to_physical_pixels(kTodayWindowSnapDistance, scale), 1);
}

// Into [low, high]; when the range is empty (a window larger than the work area) the low end wins.
int64_t clamp_to_area(int64_t value, int64_t low, int64_t high) { return std::max(low, std::min(value, high)); }

}  // namespace

// The return after the switch covers a value outside the three enumerators.
std::string_view today_window_edge_name(TodayWindowEdge edge) {
  switch (edge) {
    case TodayWindowEdge::Left:
      return "left";
    case TodayWindowEdge::Right:
      return "right";
    case TodayWindowEdge::Top:
      return "top";
  }
  return "right";
}

// Matching is exact and case-sensitive, so "Right" or " right" is rejected.
Result<TodayWindowEdge> parse_today_window_edge(std::string_view name) {
  for (const TodayWindowEdge edge : {TodayWindowEdge::Left, TodayWindowEdge::Right, TodayWindowEdge::Top}) {
    if (name == today_window_edge_name(edge)) return edge;
  }
  return fail("unknown variant `" + std::string(name) + "`, expected one of `left`, `right`, `top`");
}

// A failure to query the current monitor is returned as is. Only a successful query that finds no
// monitor falls back to the primary one.
Result<shell::Monitor> today_window_monitor(shell::App& app, const shell::Window& window) {
  auto current = window.current_monitor();
  if (!current) return current.take_error();
  if (current.value()) return *current.value();
  if (auto primary = app.primary_monitor()) return *primary;
  return fail(std::string(kNoMonitorForTodayWindow));
}

// Example at scale 1 on a 1920x1040 work area at (0,0): the size is 380x600 and the centred base
// is (770, 220). Right expanded gives x = 1540, and Right docked gives x = 1908, leaving 12 pixels
// visible. Left docked gives x = -368. Top docked gives y = -588 and keeps x = 770.
Result<TodayWindowPlacement> today_window_target_position(shell::App& app, const shell::Window& window, bool docked,
                                                          TodayWindowEdge edge, bool keep_position) {
  const auto monitor = today_window_monitor(app, window);
  if (!monitor) return monitor.take_error();
  const Area area = work_area_of(monitor.value());
  const int64_t width = physical_length(kTodayWindowWidth, area.scale);
  const int64_t height = physical_length(kTodayWindowHeight, area.scale);

  int64_t base_x = 0;
  int64_t base_y = 0;
  // Keeping the position pulls the current corner back so the whole window fits. When the window
  // is larger than the work area, the high bound is below the low bound and the window sits at the
  // area's left or top.
  if (keep_position) {
    const auto position = window.outer_position();
    if (!position) return position.take_error();
    base_x = clamp_to_area(position.value().x, area.x, area.x + area.width - width);
    base_y = clamp_to_area(position.value().y, area.y, area.y + area.height - height);
  } else {
    // Integer division truncates towards zero, as the centring rule asks.
    base_x = std::max(area.x, area.x + (area.width - width) / 2);
    // When the window is taller than the area, the offset is negative. For example, (500 - 600) /
    // 2 = -50, and std::max keeps the window at the area's top.
    base_y = std::max(area.y, area.y + (area.height - height) / 2);
  }

  const int64_t strip = to_physical_pixels(kTodayWindowDockedStrip, area.scale);
  int64_t x = base_x;
  int64_t y = base_y;
  // Each edge replaces only the coordinate across that edge. Left and Right keep base_y, and Top
  // keeps base_x, so the window keeps its centred or kept place along the edge.
  switch (edge) {
    case TodayWindowEdge::Left:
      x = docked ? area.x + strip - width : area.x;
      break;
    case TodayWindowEdge::Right:
      x = docked ? area.x + area.width - strip : area.x + area.width - width;
      break;
    case TodayWindowEdge::Top:
      y = docked ? area.y + strip - height : area.y;
      break;
  }
  // The 64-bit results are narrowed here; the width and height are at least one pixel, from
  // physical_length.
  return TodayWindowPlacement{shell::PhysicalPosition{static_cast<int32_t>(x), static_cast<int32_t>(y)},
                              shell::PhysicalSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height)}};
}

// The top is tested first, so a window near both the top and a side snaps to the top.
Result<std::optional<TodayWindowEdge>> detect_today_window_snap_edge(shell::App& app, const shell::Window& window) {
  const auto monitor = today_window_monitor(app, window);
  if (!monitor) return monitor.take_error();
  const Area area = work_area_of(monitor.value());
  const int64_t distance = snap_distance(area.scale);
  const auto frame = frame_of(window);
  if (!frame) return frame.take_error();
  const WindowFrame& at = frame.value();

  // This is a one-sided test, so a window pushed above the work area also counts as near the top.
  if (at.y <= area.y + distance) return std::optional(TodayWindowEdge::Top);
  // These tests are also one-sided, so a window pushed past a side counts as near that side.
  const bool near_left = at.x <= area.x + distance;
  const bool near_right = at.x + at.width >= area.x + area.width - distance;
  if (near_left && near_right) {
    // Only a window wider than the work area minus both snap zones touches both.
    const int64_t left_gap = std::llabs(at.x - area.x);
    // These are absolute gaps, so a window past an edge is measured by how far it overhangs.
    const int64_t right_gap = std::llabs(at.x + at.width - (area.x + area.width));
    // The strict comparison makes equal gaps choose the left.
    return std::optional(right_gap < left_gap ? TodayWindowEdge::Right : TodayWindowEdge::Left);
  }
  if (near_left) return std::optional(TodayWindowEdge::Left);
  if (near_right) return std::optional(TodayWindowEdge::Right);
  return std::optional<TodayWindowEdge>();
}

// Example at scale 1: the tolerance is 32 / 2 = 16, so a window counts as beyond the left only
// when x < area.x - 16. A failed monitor or frame read gives false.
bool is_today_window_beyond_edge(shell::App& app, const shell::Window& window, TodayWindowEdge edge) {
  const auto monitor = today_window_monitor(app, window);
  if (!monitor) return false;
  const auto frame = frame_of(window);
  if (!frame) return false;
  const Area area = work_area_of(monitor.value());
  const WindowFrame& at = frame.value();
  // Integer halving of the rounded snap distance. Unlike snap_distance, there is no one-pixel
  // floor here.
  const int64_t tolerance = to_physical_pixels(kTodayWindowSnapDistance, area.scale) / 2;
  switch (edge) {
    case TodayWindowEdge::Left:
      return at.x < area.x - tolerance;
    case TodayWindowEdge::Right:
      return area.x + area.width + tolerance < at.x + at.width;
    case TodayWindowEdge::Top:
      return at.y < area.y - tolerance;
  }
  return false;
}

// Example on a 0..1920 work area: a window at x = 1000 with width 380, well below the top, has
// left_gap 1000 and right_gap 540, so it docks right. When the monitor or frame cannot be read,
// the result is Right.
TodayWindowEdge fallback_today_window_edge(shell::App& app, const shell::Window& window) {
  const auto monitor = today_window_monitor(app, window);
  if (!monitor) return TodayWindowEdge::Right;
  const auto frame = frame_of(window);
  if (!frame) return TodayWindowEdge::Right;
  const Area area = work_area_of(monitor.value());
  const WindowFrame& at = frame.value();
  if (at.y <= area.y + kFallbackTopDistance) return TodayWindowEdge::Top;
  // The gaps are signed, so a window past a side has a negative gap on that side, which makes that
  // side the smaller one.
  const int64_t left_gap = at.x - area.x;
  const int64_t right_gap = area.x + area.width - (at.x + at.width);
  // The strict comparison sends equal gaps to the left.
  return left_gap > right_gap ? TodayWindowEdge::Right : TodayWindowEdge::Left;
}

}  // namespace quorvel::commands::window
