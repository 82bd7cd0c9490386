#pragma once

// How the today window reacts: moves snap it to an edge, a drag dropped at an edge docks it, a lost
// focus or a page's request docks it after a delay, and the page can dock, expand and pin it.

#include <chrono>
#include <memory>
#include <optional>

#include "commands/window/today_window.h"

namespace quorvel::commands::window {

inline constexpr std::chrono::milliseconds kTodayWindowAutoHideDelay{650};

// Docks the window at `edge` (or at its recorded edge) unless it is docked, pinned, being dragged
// or being moved by the native side already.
Result<void> auto_dock_today_window(shell::App& app, const std::shared_ptr<shell::Window>& window,
                                    const std::shared_ptr<NativeTodayWindowState>& state,
                                    std::optional<TodayWindowEdge> edge);

// Every move of the today window: near an edge it snaps there expanded at once; away from every
// edge it becomes detached. Failures are logged.
void handle_today_window_moved(shell::App& app);

// Voids every delayed dock scheduled so far; answers the new generation.
Result<uint64_t> bump_today_window_auto_hide_generation(NativeTodayWindowState& state);

// Docks the window after a delay unless something intervenes meanwhile. With `focus_test` a
// window that has the keyboard focus again by then stays.
Result<void> schedule_today_window_delayed_dock(shell::App& app, bool focus_test);

// A drag start stops any slide and voids delayed docks; a drag end at the edge the window was
// snapped to docks it there.
Result<void> set_today_window_dragging(shell::App& app, bool dragging);

// Pinning keeps the window from docking by itself; it is not moved.
Result<void> set_today_window_pinned(shell::App& app, bool pinned);

// Docks the window at the edge it is near, or at the fallback edge; pinned or not. `caller` is the
// window whose page asked.
Result<void> dock_today_window(shell::App& app, const std::shared_ptr<shell::Window>& caller);

// Expands a docked, unpinned window at its edge where it is along it; answers whether it did.
Result<bool> expand_today_window_if_docked(shell::App& app, const std::shared_ptr<shell::Window>& caller);

Result<TodayWindowStatePayload> get_today_window_state(shell::App& app);

}  // namespace quorvel::commands::window
