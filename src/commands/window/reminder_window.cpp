#include "commands/window/reminder_window.h"

#include "commands/window/aux_window_state.h"
#include "commands/window/physical_pixels.h"
#include "commands/window/taskbar.h"
#include "commands/window/window_creation.h"
#include "config/app_config.h"
#include "helpers/logging.h"

namespace quorvel::commands::window {
namespace {

namespace logging = helpers::logging;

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
    // An empty batch only asks for the window (a collaboration notice is waiting). It must not replace
    // reminders a page that has not reported ready yet would otherwise never receive.
    const bool only_asks_for_window = payload.is_array() && payload.empty() && pending.value()->has_value();
    if (!only_asks_for_window) *pending.value() = payload;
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
  if (auto window = app.window(config::kReminderWindowLabel)) return window->hide();
  return {};
}

}  // namespace quorvel::commands::window
