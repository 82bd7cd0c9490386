/*
 * Drives the today window's docking: each handler reads or changes the shared TodayWindowRuntime
 * under its lock, releases the lock before touching the window, and leaves docked or expanded
 * placements to move_today_window_to. Moves snap the window to a nearby edge at once, the end of a
 * drag decides between docking and detaching, and delayed docks run on threads started through the
 * state's spawn. After its sleep, each delayed dock acts only if its auto-hide generation still
 * holds and the record is not docked, pinned, detached, dragged or animating.
 */
#include "commands/window/today_window_docking.h"

#include <utility>

#include "config/app_config.h"
#include "helpers/logging.h"

namespace quorvel::commands::window {
namespace {

namespace logging = helpers::logging;

void log_error(const std::string& message) { logging::error(logging::kWindowTarget, message); }

// The calling window when it is the today window, otherwise the today window by its label.
Result<std::shared_ptr<shell::Window>> today_window_for(shell::App& app, const std::shared_ptr<shell::Window>& caller) {
  // A page's own window is used directly; any other caller, or none, falls back to the lookup by
  // label.
  if (caller && caller->label() == config::kTodayWindowLabel) return caller;
  if (auto window = app.window(config::kTodayWindowLabel)) return window;
  return fail(std::string(kTodayWindowNotAvailable));
}

// Dropping preview_edge means a later drag end finds no snapped edge and leaves the window where
// it was dropped.
Result<void> mark_detached(NativeTodayWindowState& state) {
  auto runtime = state.runtime.lock();
  if (!runtime) return runtime.take_error();
  runtime.value()->detached = true;
  runtime.value()->preview_edge.reset();
  return {};
}

// Snaps a moved window to `edge` expanded, where it is along the edge, without sliding.
Result<void> preview_snap(shell::App& app, shell::Window& window, NativeTodayWindowState& state, TodayWindowEdge edge) {
  const auto target = today_window_target_position(app, window, false, edge, true);
  if (!target) return target.take_error();
  {
    auto runtime = state.runtime.lock();
    if (!runtime) return runtime.take_error();
    TodayWindowRuntime& record = *runtime.value();
    record.edge = edge;
    record.preview_edge = edge;
    record.docked = false;
    record.detached = false;
    // The move this makes comes back as a move event, which must not be taken for the user's.
    record.animating = true;
  }
  // The runtime lock is not held across the window calls; animating stays true until the position
  // is set.
  if (auto shown = show_today_window_at_size(window, target.value().size); !shown) return shown;
  if (auto moved = window.set_position(target.value().position); !moved) return moved;
  {
    auto runtime = state.runtime.lock();
    if (!runtime) return runtime.take_error();
    // Cleared only after the move succeeds; if showing or moving fails, the early return leaves
    // animating set.
    runtime.value()->animating = false;
  }
  emit_today_window_state(app, state);
  return {};
}

void run_delayed_dock(shell::App& app, const std::shared_ptr<NativeTodayWindowState>& state, bool focus_test,
                      uint64_t generation) {
  // Sleeping through the state's clock lets a test advance time instead of waiting the full delay.
  helpers::sleep_for(*state->clock, kTodayWindowAutoHideDelay);
  // Once shut_down has begun, the thread leaves without touching the app.
  if (state->stopping()) return;
  auto window = app.window(config::kTodayWindowLabel);
  if (!window) return;
  // A closed window stays closed: placing it would show it again. Hiding the window also takes its
  // focus away, which schedules this very dock.
  if (const auto visible = window->is_visible(); visible && !visible.value()) return;
  if (focus_test) {
    // An unanswered focus question does not keep the window from docking.
    if (const auto focused = window->is_focused(); focused && focused.value()) return;
  }
  {
    auto runtime = state->runtime.lock();
    if (!runtime) {
      log_error("[today-window] read runtime for delayed dock failed: " + runtime.error());
      return;
    }
    const TodayWindowRuntime& record = *runtime.value();
    // Any of these means the dock is superseded or unwanted: a newer schedule or cancel changed
    // the generation, the window is already docked or pinned, or a detach, drag or slide has taken
    // over.
    if (record.auto_hide_generation != generation || record.docked || record.pinned || record.detached ||
        record.dragging || record.animating) {
      return;
    }
  }
  // The window is near an edge: it docks there. It is away from every edge: it is only marked
  // detached.
  const auto edge = detect_today_window_snap_edge(app, *window);
  if (!edge) {
    log_error("[today-window] delayed dock snap detection failed: " + edge.error());
    return;
  }
  if (edge.value()) {
    // auto_dock_today_window checks docked, pinned, dragging and animating again under the lock,
    // since they may have changed after the check above.
    if (auto docked = auto_dock_today_window(app, window, state, *edge.value()); !docked) {
      log_error("[today-window] delayed dock failed: " + docked.error());
    }
    return;
  }
  if (auto detached = mark_detached(*state); !detached) {
    log_error("[today-window] mark detached failed: " + detached.error());
  }
}

}  // namespace

// When blocked by docked, pinned, dragging or animating, it succeeds without moving anything. A
// given edge replaces the recorded edge and clears detached and preview_edge; without one, the
// window docks at the recorded edge. It always keeps its position along the edge.
Result<void> auto_dock_today_window(shell::App& app, const std::shared_ptr<shell::Window>& window,
                                    const std::shared_ptr<NativeTodayWindowState>& state,
                                    std::optional<TodayWindowEdge> edge) {
  TodayWindowEdge dock_edge = TodayWindowEdge::Right;
  {
    auto runtime = state->runtime.lock();
    if (!runtime) return runtime.take_error();
    TodayWindowRuntime& record = *runtime.value();
    if (record.docked || record.pinned || record.dragging || record.animating) return {};
    if (edge) {
      record.edge = *edge;
      record.detached = false;
      record.preview_edge.reset();
    }
    dock_edge = record.edge;
  }
  return move_today_window_to(app, window, true, dock_edge, state, true);
}

void handle_today_window_moved(shell::App& app) {
  auto window = app.window(config::kTodayWindowLabel);
  if (!window) return;
  auto state = today_window_state(app);
  if (!state) {
    log_error("[today-window] read runtime for move failed: " + state.error());
    return;
  }
  // A copy, so the lock is released before snap detection and the window calls.
  TodayWindowRuntime record;
  {
    auto runtime = state.value()->runtime.lock();
    if (!runtime) {
      log_error("[today-window] read runtime for move failed: " + runtime.error());
      return;
    }
    record = *runtime.value();
  }
  // Pinned or docked windows do not snap, and moves made by the native side itself are ignored.
  if (record.pinned || record.docked || record.animating) return;

  const auto edge = detect_today_window_snap_edge(app, *window);
  if (!edge) {
    log_error("[today-window] snap detection failed: " + edge.error());
    return;
  }
  if (edge.value()) {
    const TodayWindowEdge near = *edge.value();
    // Moves along the edge the window is already snapped to do nothing, unless the window has gone
    // past that edge; then it is snapped back. For example, a window snapped right and dragged
    // further right is pulled back to the right edge.
    const bool already_snapped = !record.detached && record.preview_edge == near && record.edge == near;
    if (already_snapped && !is_today_window_beyond_edge(app, *window, near)) return;
    if (auto snapped = preview_snap(app, *window, *state.value(), near); !snapped) {
      log_error("[today-window] preview snap on move failed: " + snapped.error());
    }
    return;
  }
  // Already detached with no snap pending: the record already says so.
  if (record.detached && !record.preview_edge) return;
  if (auto detached = mark_detached(*state.value()); !detached) {
    log_error("[today-window] mark detached failed: " + detached.error());
  }
}

Result<uint64_t> bump_today_window_auto_hide_generation(NativeTodayWindowState& state) {
  auto runtime = state.runtime.lock();
  if (!runtime) return runtime.take_error();
  // The new value is answered; the first bump from 0 gives 1.
  return ++runtime.value()->auto_hide_generation;
}

Result<void> schedule_today_window_delayed_dock(shell::App& app, bool focus_test) {
  auto state = today_window_state(app);
  if (!state) return state.take_error();
  const auto generation = bump_today_window_auto_hide_generation(*state.value());
  if (!generation) return generation.take_error();
  // `app` is captured by reference; shut_down, which the application calls before it goes away,
  // waits for this thread. If shut_down has begun, spawn starts nothing and the call still
  // succeeds.
  state.value()->spawn([&app, state = state.value(), focus_test, generation = generation.value()] {
    run_delayed_dock(app, state, focus_test, generation);
  });
  return {};
}

Result<void> set_today_window_dragging(shell::App& app, bool dragging) {
  auto state = today_window_state(app);
  if (!state) return state.take_error();
  std::optional<TodayWindowEdge> preview;
  {
    auto runtime = state.value()->runtime.lock();
    if (!runtime) return runtime.take_error();
    TodayWindowRuntime& record = *runtime.value();
    record.dragging = dragging;
    if (dragging) {
      // The drag owns the window: any slide stops at its next step and no delayed dock acts.
      record.animating = false;
      record.preview_edge.reset();
      ++record.animation_generation;
      ++record.auto_hide_generation;
      return {};
    }
    // Takes the snapped edge and clears it, so the same drop is handled once.
    preview = std::exchange(record.preview_edge, std::nullopt);
  }
  // Dropped away from the edges: the window stays where it is.
  if (!preview) return {};
  auto window = app.window(config::kTodayWindowLabel);
  if (!window) return {};
  const auto edge = detect_today_window_snap_edge(app, *window);
  if (!edge) return edge.take_error();
  // Dropped at a different edge, or away from every edge (an empty optional): the window is
  // detached instead of docked.
  if (edge.value() != preview) return mark_detached(*state.value());
  return auto_dock_today_window(app, window, state.value(), *preview);
}

Result<void> set_today_window_pinned(shell::App& app, bool pinned) {
  auto state = today_window_state(app);
  if (!state) return state.take_error();
  {
    auto runtime = state.value()->runtime.lock();
    if (!runtime) return runtime.take_error();
    runtime.value()->pinned = pinned;
    // Pinning clears docked in the record only; the window stays where it is.
    if (pinned) runtime.value()->docked = false;
  }
  // The state is sent only while the window exists.
  if (app.window(config::kTodayWindowLabel)) emit_today_window_state(app, *state.value());
  return {};
}

Result<void> dock_today_window(shell::App& app, const std::shared_ptr<shell::Window>& caller) {
  auto window = today_window_for(app, caller);
  if (!window) return window.take_error();
  auto state = today_window_state(app);
  if (!state) return state.take_error();
  const auto near = detect_today_window_snap_edge(app, *window.value());
  if (!near) return near.take_error();
  // Near an edge the window docks where it is along it; otherwise it goes to the middle of the
  // fallback edge.
  const bool at_edge = near.value().has_value();
  const TodayWindowEdge edge = at_edge ? *near.value() : fallback_today_window_edge(app, *window.value());
  // Keeps its place along the edge only when it was already near that edge.
  return move_today_window_to(app, window.value(), true, edge, state.value(), at_edge);
}

Result<bool> expand_today_window_if_docked(shell::App& app, const std::shared_ptr<shell::Window>& caller) {
  auto window = today_window_for(app, caller);
  if (!window) return window.take_error();
  auto state = today_window_state(app);
  if (!state) return state.take_error();
  TodayWindowEdge edge = TodayWindowEdge::Right;
  {
    auto runtime = state.value()->runtime.lock();
    if (!runtime) return runtime.take_error();
    // Nothing is moved when the window is not docked or is pinned.
    if (!runtime.value()->docked || runtime.value()->pinned) return false;
    edge = runtime.value()->edge;
  }
  if (auto moved = move_today_window_to(app, window.value(), false, edge, state.value(), true); !moved) {
    return moved.take_error();
  }
  return true;
}

Result<TodayWindowStatePayload> get_today_window_state(shell::App& app) {
  auto state = today_window_state(app);
  if (!state) return state.take_error();
  auto runtime = state.value()->runtime.lock();
  if (!runtime) return runtime.take_error();
  // Copied out under the lock, so the payload is one consistent reading.
  return TodayWindowStatePayload{runtime.value()->edge, runtime.value()->docked, runtime.value()->pinned};
}

}  // namespace quorvel::commands::window
