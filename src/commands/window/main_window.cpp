/*
 * Brings the main window to the front. show_main_window un-minimises, shows and focuses it, and
 * show_main_window_on_main_thread queues that work on the main thread, where a failure is only
 * logged.
 */
#include "commands/window/main_window.h"

#include "config/app_config.h"
#include "helpers/logging.h"

namespace quorvel::commands::window {

Result<void> show_main_window(shell::App& app) {
  const auto main = app.window(config::kMainWindowLabel);
  if (!main) return fail(std::string(kMainWindowMissing));
  if (auto step = main->unminimize(); !step) return step;
  if (auto step = main->show(); !step) return step;
  return main->set_focus();
}

Result<void> show_main_window_on_main_thread(shell::App& app) {
  // The task captures `app` by reference, so the App must outlive the queued task.
  return app.run_on_main_thread([&app] {
    if (const auto shown = show_main_window(app); !shown) {
      helpers::logging::error(helpers::logging::kWindowTarget, "[window] show main window failed: " + shown.error());
    }
  });
}

}  // namespace quorvel::commands::window
