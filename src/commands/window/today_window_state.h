#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "commands/window/today_geometry.h"
#include "helpers/clock.h"
#include "helpers/guarded.h"

namespace quorvel::commands::window {

// The today window's runtime record. The two generations cancel superseded timed work: an
// animation runs only while `animation_generation` still has the value it started with, a delayed
// dock acts only if `auto_hide_generation` still has the value it was scheduled with.
struct TodayWindowRuntime {
  uint64_t animation_generation = 0;
  uint64_t auto_hide_generation = 0;
  // The edge the window was snapped to while it was being moved.
  std::optional<TodayWindowEdge> preview_edge;
  TodayWindowEdge edge = TodayWindowEdge::Right;
  bool docked = false;
  // Moved away from every edge.
  bool detached = false;
  // Never docks by itself.
  bool pinned = false;
  // The page reported a drag in progress.
  bool dragging = false;
  // The native side is moving the window itself; its own move events are ignored meanwhile.
  bool animating = false;
};

// What the page sees of the runtime.
struct TodayWindowStatePayload {
  TodayWindowEdge edge = TodayWindowEdge::Right;
  bool docked = false;
  bool pinned = false;

  nlohmann::ordered_json to_json() const {
    return {{"edge", today_window_edge_name(edge)}, {"docked", docked}, {"pinned", pinned}};
  }
};

// The managed state of the today window. Slides and delayed docks run on short-lived threads of
// their own; they sleep through `clock` and are started through `start_thread`, so tests can drive
// them on a fake clock and wait for them.
struct NativeTodayWindowState {
  using ThreadStarter = std::function<void(std::function<void()>)>;

  static void start_detached_thread(std::function<void()> work) { std::thread(std::move(work)).detach(); }

  explicit NativeTodayWindowState(std::shared_ptr<helpers::Clock> wall_clock = helpers::system_clock(),
                                  ThreadStarter starter = start_detached_thread)
      : clock(std::move(wall_clock)), start_thread(std::move(starter)) {}

  // Starts `work` through `start_thread` unless shut_down has begun; answers whether it started.
  bool spawn(std::function<void()> work);
  // Set once shut_down has begun: running work stops at its next look instead of touching the app.
  bool stopping();
  // Starts no more threads and waits until every running one has ended. The application calls it
  // before it goes away, since the threads hold it; it must keep answering their window calls
  // meanwhile.
  void shut_down();

  helpers::Guarded<TodayWindowRuntime> runtime;
  std::shared_ptr<helpers::Clock> clock;
  ThreadStarter start_thread;

 private:
  void thread_ended();

  std::mutex m_threads_mutex;
  std::condition_variable m_threads_ended;
  std::size_t m_running_threads = 0;
  bool m_stopping = false;
};

}  // namespace quorvel::commands::window
