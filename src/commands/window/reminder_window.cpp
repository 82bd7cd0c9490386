#include "commands/window/reminder_window.h"

#include <unordered_set>

#include "commands/window/aux_window_state.h"
#include "commands/window/physical_pixels.h"
#include "commands/window/taskbar.h"
#include "commands/window/window_creation.h"
#include "config/app_config.h"
#include "helpers/logging.h"

namespace quorvel::commands::window {
namespace {

namespace logging = helpers::logging;

// Reminders kept for a page that reports ready, at most; the oldest give way.
constexpr std::size_t kPendingReminderLimit = 100;

// Every reminder handed to the window since it was last emptied: a batch adds to what is pending (an
// id already there is not added twice), so a page that starts listening late still receives the
// batches it missed, not only the last one. A value that is no list replaces what is pending.
shell::Json pending_with(const std::optional<shell::Json>& pending, const shell::Json& batch) {
  if (!batch.is_array() || !pending || !pending->is_array()) return batch;
  const auto id_of = [](const shell::Json& reminder) -> std::optional<std::string> {
    if (!reminder.is_object() || !reminder.contains("id") || !reminder["id"].is_string()) return std::nullopt;
    return reminder["id"].get<std::string>();
  };
  shell::Json merged = *pending;
  std::unordered_set<std::string> ids;
  for (const auto& reminder : merged) {
    if (auto id = id_of(reminder)) ids.insert(*id);
  }
  for (const auto& reminder : batch) {
    if (auto id = id_of(reminder); id && !ids.insert(*id).second) continue;
    merged.push_back(reminder);
  }
  if (merged.size() > kPendingReminderLimit) {
    merged.erase(merged.begin(), merged.begin() + static_cast<std::ptrdiff_t>(merged.size() - kPendingReminderLimit));
  }
  return merged;
}

Result<void> place_and_show(shell::Window& window, const shell::Monitor& monitor) {
  const ReminderWindowPlacement placement = reminder_window_placement(monitor);
  // The window is built without resizing and nothing makes it resizable later.
  if (auto step = window.set_always_on_top(true); !step) return step;
  skip_taskbar_best_effort(window, helpers::logging::kReminderTarget, "[task-reminder]");
  if (auto step = window.set_size(placement.size); !step) return step;
  if (auto step = window.set_position(placement.position); !step) return step;
  return window.show();
}

}  // namespace

ReminderWindowPlacement reminder_window_placement(const shell::Monitor& monitor) {
  const double scale = monitor.scale_factor;
  const uint32_t width = physical_length(kReminderWindowWidth, scale);
  const uint32_t height = physical_length(kReminderWindowHeight, scale);
  const auto margin = static_cast<int32_t>(physical_length(kReminderWindowMargin, scale));
  const int64_t right = static_cast<int64_t>(monitor.work_area_position.x) + monitor.work_area_size.width;
  return ReminderWindowPlacement{
      shell::PhysicalSize{width, height},
      shell::PhysicalPosition{static_cast<int32_t>(right - width - margin), monitor.work_area_position.y + margin}};
}

shell::WindowDefinition reminder_window_definition() {
  shell::WindowDefinition definition;
  definition.label = std::string(config::kReminderWindowLabel);
  definition.title = "Quorvel 任务提醒";
  definition.page = "index.html";
  definition.width = kReminderWindowWidth;
  definition.height = kReminderWindowHeight;
  definition.resizable = false;
  definition.maximizable = false;
  definition.visible = false;
  definition.transparent = true;
  definition.decorations = false;
  definition.always_on_top = true;
  definition.shadow = false;
  definition.initialization_script = "window.__QUORVEL_REMINDER_WINDOW__ = true;";
  return definition;
}

Result<void> open_reminder_window_with_payload(shell::App& app, const shell::Json& payload) {
  logging::info(logging::kReminderTarget, "[task-reminder] open request");
  auto state = aux_window_state(app);
  if (!state) return state.take_error();
  auto window =
      create_window_once(app, state.value()->reminder_window_creation, reminder_window_definition(),
                         {logging::kReminderTarget, "[task-reminder] creating window", "Failed to create reminder window: "});
  if (!window) return window.take_error();
  {
    auto pending = state.value()->pending_reminder_payload.lock();
    if (!pending) return pending.take_error();
    // An empty batch only asks for the window (a collaboration notice is waiting) and adds nothing.
    *pending.value() = pending_with(*pending.value(), payload);
  }
  if (auto sent = app.emit(kReminderPayloadEvent, payload); !sent) return sent;

  auto monitor = window.value()->current_monitor();
  if (!monitor) return monitor.take_error();
  std::optional<shell::Monitor> screen = std::move(monitor).value();
  if (!screen) screen = app.primary_monitor();
  if (!screen) return fail(std::string(kNoMonitorForReminderWindow));
  return place_and_show(*window.value(), *screen);
}

Result<void> mark_reminder_window_ready(shell::App& app) {
  if (!app.window(config::kReminderWindowLabel)) return {};
  auto state = aux_window_state(app);
  if (!state) return state.take_error();
  std::optional<shell::Json> payload;
  {
    auto pending = state.value()->pending_reminder_payload.lock();
    if (!pending) return pending.take_error();
    payload = *pending.value();
  }
  if (!payload) return {};
  return app.emit(kReminderPayloadEvent, *payload);
}

Result<void> hide_reminder_window(shell::App& app) {
  // The page hides the window when it has nothing left to show (or the user signed out): nothing
  // pending is owed to it any more.
  if (auto state = app.states().get<NativeAuxWindowState>()) {
    auto pending = state->pending_reminder_payload.lock();
    if (!pending) return pending.take_error();
    pending.value()->reset();
  }
  if (auto window = app.window(config::kReminderWindowLabel)) return window->hide();
  return {};
}

}  // namespace quorvel::commands::window
