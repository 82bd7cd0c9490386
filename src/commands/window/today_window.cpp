/*
 * Creates, places and animates the today window, and keeps the threads that animate it accountable
 * at shutdown. move_today_window_to computes a placement, records the edge and mode in the shared
 * runtime under its lock, and bumps animation_generation. It then shows the window at its size,
 * emits the state and starts a thread that slides the window to the target. Each animation step
 * rechecks the stopping flag and the generation, so a newer generation ends an older animation at
 * its next step. NativeTodayWindowState counts running threads: shut_down sets the stopping flag
 * and waits for that count to reach zero, and from then on spawn refuses work.
 */
#include "commands/window/today_window.h"

#include <cmath>

#include "commands/window/aux_window_state.h"
#include "commands/window/taskbar.h"
#include "commands/window/window_creation.h"
#include "config/app_config.h"
#include "helpers/logging.h"

namespace quorvel::commands::window {
namespace {

namespace logging = helpers::logging;

// Any view other than "memo" gets the today title.
std::string today_window_title(std::string_view view) { return view == "memo" ? "备忘录" : "今日任务"; }

// The start position is read once, and every step is computed from it and the target, so steps do
// not accumulate rounding. Each step sleeps on the state's clock. An early return leaves
// `animating` untouched and emits no state.
void run_today_window_animation(shell::App& app, shell::Window& window, shell::PhysicalPosition target,
                                uint64_t generation, NativeTodayWindowState& state) {
  if (state.stopping()) return;
  const auto start = window.outer_position();
  if (!start) return;
  for (int step = 1; step <= kTodayWindowAnimationSteps; ++step) {
    if (state.stopping()) return;
    {
      auto runtime = state.runtime.lock();
      // A newer placement or a drag owns the window now.
      if (!runtime || runtime.value()->animation_generation != generation) return;
    }
    if (auto moved = window.set_position(today_window_animation_step(start.value(), target, step)); !moved) {
      logging::error(logging::kWindowTarget, "[today-window] animation step failed: " + moved.error());
      return;
    }
    helpers::sleep_for(*state.clock, kTodayWindowAnimationStepInterval);
  }
  // Clearing `animating` only while the generation still matches keeps this thread from clearing
  // the flag of a newer animation.
  if (state.stopping()) return;
  {
    auto runtime = state.runtime.lock();
    if (!runtime) {
      logging::error(logging::kWindowTarget, "[today-window] animation finish cleanup failed: " + runtime.error());
    } else if (runtime.value()->animation_generation == generation) {
      runtime.value()->animating = false;
    }
  }
  // The state is emitted even when the cleanup lock failed, so the page still hears that the move
  // ended.
  emit_today_window_state(app, state);
}

}  // namespace

// The count is raised under the same mutex that shut_down sets the stopping flag under. shut_down
// therefore either sees this thread counted, or spawn sees the stopping flag and returns false
// without running `work`.
bool NativeTodayWindowState::spawn(std::function<void()> work) {
  {
    std::lock_guard lock(m_threads_mutex);
    if (m_stopping) return false;
    ++m_running_threads;
  }
  // The registry owns this state for the life of the application, so it outlives the thread.
  try {
    start_thread([this, work = std::move(work)]() mutable {
      work();
      // Whatever the work held of the application is let go before shut_down may return.
      work = nullptr;
      // This must be the thread's last access to the state, because shut_down may return as soon
      // as the count drops.
      thread_ended();
    });
  } catch (...) {
    // A thread that never started must not hold up shut_down.
    thread_ended();
    // The count raised above is balanced before the exception leaves, so shut_down does not wait
    // for a thread that does not exist.
    throw;
  }
  return true;
}

// notify_all wakes shut_down, which rechecks the count under the mutex.
void NativeTodayWindowState::thread_ended() {
  std::lock_guard lock(m_threads_mutex);
  --m_running_threads;
  m_threads_ended.notify_all();
}

bool NativeTodayWindowState::stopping() {
  std::lock_guard lock(m_threads_mutex);
  return m_stopping;
}

// After this returns, no spawned thread is running and spawn keeps returning false. Calling it
// from a spawned thread would wait on its own count.
void NativeTodayWindowState::shut_down() {
  std::unique_lock lock(m_threads_mutex);
  m_stopping = true;
  m_threads_ended.wait(lock, [this] { return m_running_threads == 0; });
}

// The error arises when the NativeTodayWindowState was never registered with the app.
Result<std::shared_ptr<NativeTodayWindowState>> today_window_state(shell::App& app) {
  auto state = app.states().get<NativeTodayWindowState>();
  if (!state) return fail("the today window state is not registered");
  return state;
}

// Maps any view other than "memo" to "today", so only these two strings leave this function.
std::string normalise_today_window_view(std::string_view view) { return view == "memo" ? "memo" : "today"; }

// The view sets both the title and the page global that the initialization script writes. The
// window starts hidden, frameless, shadowless, transparent and always on top.
shell::WindowDefinition today_window_definition(std::string_view view) {
  shell::WindowDefinition definition;
  definition.label = std::string(config::kTodayWindowLabel);
  definition.title = today_window_title(view);
  definition.page = "index.html";
  definition.width = kTodayWindowWidth;
  definition.height = kTodayWindowHeight;
  definition.resizable = false;
  definition.visible = false;
  definition.transparent = true;
  definition.decorations = false;
  definition.always_on_top = true;
  definition.shadow = false;
  definition.initialization_script = "window.__QUORVEL_TODAY_INITIAL_VIEW__ = '" + std::string(view) + "';";
  return definition;
}

// An existing window is returned whatever its current view; sync_today_window_view retitles it and
// tells the pages the new view.
Result<std::shared_ptr<shell::Window>> ensure_today_window(shell::App& app, std::string_view view) {
  if (auto existing = app.window(config::kTodayWindowLabel)) return existing;
  auto aux = aux_window_state(app);
  if (!aux) return aux.take_error();
  // Only the two known views reach the page global, so the script's quoting cannot be broken.
  const std::string known_view = normalise_today_window_view(view);
  return create_window_once(
      app, aux.value()->today_window_creation, today_window_definition(known_view),
      {logging::kWindowTarget, "[today-window] creating window view=" + known_view, "Failed to create today window: "});
}

// The view event is sent only after the title change succeeds.
Result<void> sync_today_window_view(shell::App& app, shell::Window& window, std::string_view view) {
  if (auto titled = window.set_title(today_window_title(view)); !titled) return titled;
  logging::info(logging::kWindowTarget, "[today-window] sync existing window view=" + std::string(view));
  return app.emit(kTodayWindowViewEvent, shell::Json(std::string(view)));
}

// The position is not set here; the animation started by move_today_window_to moves the window.
Result<void> show_today_window_at_size(shell::Window& window, shell::PhysicalSize size) {
  // The window is built without resizing and nothing makes it resizable later.
  if (auto step = window.set_always_on_top(true); !step) return step;
  skip_taskbar_best_effort(window, logging::kWindowTarget, "[today-window]");
  if (auto step = window.set_size(size); !step) return step;
  return window.show();
}

Result<void> move_today_window_to(shell::App& app, const std::shared_ptr<shell::Window>& window, bool docked,
                                  TodayWindowEdge edge, const std::shared_ptr<NativeTodayWindowState>& state,
                                  bool keep_position) {
  const std::string edge_name(today_window_edge_name(edge));
  logging::info(logging::kWindowTarget,
                std::string("[today-window] move mode=") + (docked ? "docked" : "expanded") + " edge=" + edge_name);
  const auto target = today_window_target_position(app, *window, docked, edge, keep_position);
  if (!target) return target.take_error();
  const TodayWindowPlacement& placement = target.value();
  logging::info(logging::kWindowTarget, "[today-window] target position=(" + std::to_string(placement.position.x) +
                                            ", " + std::to_string(placement.position.y) + "), size=(" +
                                            std::to_string(placement.size.width) + ", " +
                                            std::to_string(placement.size.height) + ")");
  // The runtime is updated before the window is shown, so the state emitted below already carries
  // the new edge and mode.
  uint64_t generation = 0;
  {
    auto runtime = state->runtime.lock();
    if (!runtime) return runtime.take_error();
    TodayWindowRuntime& record = *runtime.value();
    record.edge = edge;
    record.docked = docked;
    record.detached = false;
    record.dragging = false;
    record.animating = true;
    record.preview_edge.reset();
    // Pre-increment gives the new animation a number that no older thread holds, so every older
    // thread sees a mismatch at its next step and stops.
    generation = ++record.animation_generation;
  }
  if (auto shown = show_today_window_at_size(*window, placement.size); !shown) return shown;
  emit_today_window_state(app, *state);
  // spawn's result is not checked. During shutdown, the window is shown at its new size but is not
  // moved.
  start_today_window_animation(app, window, placement.position, generation, state);
  return {};
}

// Ease-out cubic: progress = 1 - (1 - t)^3 with t = step / steps. For example, at t = 0.5 progress
// is 0.875, so a move from x = 0 to 100 reaches 87 after truncation. At the last step progress is
// exactly 1, so the window lands on the target.
shell::PhysicalPosition today_window_animation_step(shell::PhysicalPosition start, shell::PhysicalPosition target,
                                                    int step) {
  const double remaining = 1.0 - static_cast<double>(step) / kTodayWindowAnimationSteps;
  const double progress = 1.0 - remaining * remaining * remaining;
  const auto along = [progress](int32_t from, int32_t to) {
    const double travelled = std::trunc(progress * (static_cast<double>(to) - from));
    return static_cast<int32_t>(from + static_cast<int64_t>(travelled));
  };
  return shell::PhysicalPosition{along(start.x, target.x), along(start.y, target.y)};
}

void start_today_window_animation(shell::App& app, std::shared_ptr<shell::Window> window,
                                  shell::PhysicalPosition target, uint64_t generation,
                                  std::shared_ptr<NativeTodayWindowState> state) {
  // The reference is taken before `state` is moved into the lambda, because the moved-from pointer
  // would be empty.
  NativeTodayWindowState& owner = *state;
  owner.spawn([&app, window = std::move(window), target, generation, state = std::move(state)] {
    run_today_window_animation(app, *window, target, generation, *state);
  });
}

// The runtime fields are copied under the lock and emitted after it is released. When the lock
// fails, nothing is sent.
void emit_today_window_state(shell::App& app, NativeTodayWindowState& state) {
  TodayWindowStatePayload payload;
  {
    auto runtime = state.runtime.lock();
    if (!runtime) return;
    payload = TodayWindowStatePayload{runtime.value()->edge, runtime.value()->docked, runtime.value()->pinned};
  }
  // The page asks for the state again when it needs it; a lost event is not an error here.
  (void)app.emit(kTodayWindowStateEvent, payload.to_json());
}

}  // namespace quorvel::commands::window
