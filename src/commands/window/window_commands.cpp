/*
 * Registers the general window commands on one dispatcher (main window focus, minimise, maximise
 * toggle, application exit and the reminder window's three commands), then adds the today window's
 * commands. Minimise and the maximise toggle act on the window whose page made the call, not on a
 * window found by label.
 */
#include "commands/window/window_commands.h"

#include <cassert>

#include "commands/window/main_window.h"
#include "commands/window/reminder_window.h"
#include "commands/window/today_window_commands.h"
#include "helpers/logging.h"

namespace quorvel::commands::window {
namespace {

namespace logging = helpers::logging;

// The window whose page made the call; the shell always supplies it for page calls.
shell::Window& calling_window(const CommandContext& context) {
  assert(context.window && "page calls carry their window");
  return *context.window;
}

Result<void> toggle_maximize(shell::Window& window) {
  // A failed query is returned without changing the window.
  const auto maximized = window.is_maximized();
  if (!maximized) return maximized.take_error();
  // Maximised windows are restored and others maximised, so repeated calls alternate.
  return maximized.value() ? window.unmaximize() : window.maximize();
}

}  // namespace

void register_commands(CommandDispatcher& dispatcher) {
  dispatcher.add("focus_main_window", CommandKind::Sync, [](const CommandContext& context) {
    return null_or_error(show_main_window_on_main_thread(context.app));
  });

  dispatcher.add("window_minimize", CommandKind::Sync, [](const CommandContext& context) {
    shell::Window& window = calling_window(context);
    logging::info(logging::kWindowTarget, "[window-command] minimize label=" + window.label());
    return null_or_error(window.minimize());
  });

  dispatcher.add("window_toggle_maximize", CommandKind::Sync,
                 [](const CommandContext& context) { return null_or_error(toggle_maximize(calling_window(context))); });

  dispatcher.add("window_close", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    logging::info(logging::kWindowTarget, "[window-command] close app exit requested");
    // Despite its name, window_close ends the whole application with code 0 instead of closing the
    // calling window.
    context.app.exit(0);
    return Json(nullptr);
  });

  // The "reminders" value is handed over as raw JSON, without checks here.
  dispatcher.add<Json>(
      "open_reminder_window", CommandKind::Async,
      [](const Arguments& arguments) { return arguments.value("reminders"); },
      [](const CommandContext& context, Json reminders) {
        return null_or_error(open_reminder_window_with_payload(context.app, reminders));
      });

  dispatcher.add("mark_reminder_window_ready", CommandKind::Sync,
                 [](const CommandContext& context) { return null_or_error(mark_reminder_window_ready(context.app)); });

  dispatcher.add("hide_reminder_window", CommandKind::Sync,
                 [](const CommandContext& context) { return null_or_error(hide_reminder_window(context.app)); });

  // The today window's commands go on the same dispatcher, after the general ones.
  register_today_window_commands(dispatcher);
}

}  // namespace quorvel::commands::window
