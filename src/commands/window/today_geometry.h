#pragma once

// Where the today window goes: its edge, its place against that edge expanded or docked, when a
// dragged window counts as near an edge and when it has been pushed past one. Everything is in
// physical pixels of the monitor that holds the window; nothing here changes the window.

#include <optional>
#include <string_view>

#include "shell/shell.h"

namespace quorvel::commands::window {

enum class TodayWindowEdge { Left, Right, Top };

inline constexpr std::string_view kNoMonitorForTodayWindow = "No monitor available for floating today window.";

// Logical sizes, scaled by the monitor's scale factor.
inline constexpr double kTodayWindowWidth = 380;
inline constexpr double kTodayWindowHeight = 600;
// What stays visible of a docked window.
inline constexpr double kTodayWindowDockedStrip = 12;
// How near an edge a window must come to snap to it.
inline constexpr double kTodayWindowSnapDistance = 32;

// "left", "right", "top": the edge's name in JSON and in log lines.
std::string_view today_window_edge_name(TodayWindowEdge edge);
// Reads an edge's name; any other text is an error naming the three edges.
Result<TodayWindowEdge> parse_today_window_edge(std::string_view name);

struct TodayWindowPlacement {
  shell::PhysicalPosition position;
  shell::PhysicalSize size;
};

// The monitor that holds the window, or else the primary one.
Result<shell::Monitor> today_window_monitor(shell::App& app, const shell::Window& window);

// Where the window goes at `edge`, expanded or docked. With `keep_position` it stays where it is
// along the edge (pulled back inside the work area); otherwise it is centred along the edge.
Result<TodayWindowPlacement> today_window_target_position(shell::App& app, const shell::Window& window, bool docked,
                                                          TodayWindowEdge edge, bool keep_position);

// The edge the window is near enough to snap to, if any. The top wins over the sides; between the
// two sides the nearer wins, the left on a tie.
Result<std::optional<TodayWindowEdge>> detect_today_window_snap_edge(shell::App& app, const shell::Window& window);

// Whether the window has been pushed more than half the snap distance past `edge`. Anything that
// cannot be read counts as no.
bool is_today_window_beyond_edge(shell::App& app, const shell::Window& window, TodayWindowEdge edge);

// The edge for docking a window that is near none: the top when it is high up, otherwise the side
// with the smaller gap (the left on a tie); the right when the window cannot be read.
TodayWindowEdge fallback_today_window_edge(shell::App& app, const shell::Window& window);

}  // namespace quorvel::commands::window
