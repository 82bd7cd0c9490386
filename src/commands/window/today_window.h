#pragma once

// The today window itself: building it, giving it its view, and placing it. Every placement goes
// through move_today_window_to, which records the new situation and slides the window to its
// target on a thread of its own.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "commands/window/today_geometry.h"
#include "commands/window/today_window_state.h"
#include "shell/shell.h"

namespace quorvel::commands::window {

inline constexpr std::string_view kTodayWindowStateEvent = "quorvel:today-window-state";
inline constexpr std::string_view kTodayWindowViewEvent = "quorvel:today-set-view";
inline constexpr std::string_view kTodayWindowNotAvailable = "Today window is not available.";
inline constexpr int kTodayWindowAnimationSteps = 12;
inline constexpr std::chrono::milliseconds kTodayWindowAnimationStepInterval{15};

// The managed today window state, which the setup step registers before any command runs.
Result<std::shared_ptr<NativeTodayWindowState>> today_window_state(shell::App& app);

// "memo" stays "memo"; every other view is "today".
std::string normalise_today_window_view(std::string_view view);
// How the today window is built for `view` (already normalised): hidden, frameless, always on top.
shell::WindowDefinition today_window_definition(std::string_view view);

// The today window, created hidden on first use.
Result<std::shared_ptr<shell::Window>> ensure_today_window(shell::App& app, std::string_view view);

// Titles the window for `view` and tells its page to show it.
Result<void> sync_today_window_view(shell::App& app, shell::Window& window, std::string_view view);

// Records the window as docked or expanded at `edge`, shows it at its size and starts sliding it
// to its target; returns without waiting for the slide.
Result<void> move_today_window_to(shell::App& app, const std::shared_ptr<shell::Window>& window, bool docked,
                                  TodayWindowEdge edge, const std::shared_ptr<NativeTodayWindowState>& state,
                                  bool keep_position);

// Where a slide from `start` to `target` is after `step` of its steps (ease-out cubic, fractions
// dropped towards zero); the last step is exactly the target.
shell::PhysicalPosition today_window_animation_step(shell::PhysicalPosition start, shell::PhysicalPosition target,
                                                    int step);

// Slides the window to `target` on a new thread while `animation_generation` stays `generation`.
void start_today_window_animation(shell::App& app, std::shared_ptr<shell::Window> window,
                                  shell::PhysicalPosition target, uint64_t generation,
                                  std::shared_ptr<NativeTodayWindowState> state);

// Sends the runtime's edge, docked and pinned to every page; failures are ignored.
void emit_today_window_state(shell::App& app, NativeTodayWindowState& state);

// Makes the window always on top and left out of the task bar, sizes it and shows it.
Result<void> show_today_window_at_size(shell::Window& window, shell::PhysicalSize size);

}  // namespace quorvel::commands::window
