#include "startup.h"

#include "commands/app.h"
#include "commands/desktop_facilities.h"
#include "commands/http.h"
#include "commands/settings_cache/commands.h"
#include "commands/starter.h"
#include "commands/tray.h"
#include "commands/window/main_window.h"
#include "helpers/logging.h"

namespace quorvel::startup {

namespace logging = helpers::logging;

std::unique_ptr<commands::CommandDispatcher> build_command_dispatcher(const config::DeploymentSettings& settings) {
  auto dispatcher = std::make_unique<commands::CommandDispatcher>();
  commands::app::register_commands(*dispatcher);
  commands::settings_cache::register_commands(*dispatcher);
  commands::desktop_facilities::register_commands(*dispatcher);
  commands::http::register_commands(*dispatcher,
                                    facilities::HttpScope({settings.api_base_url, settings.analytics_url}));
  return dispatcher;
}

void handle_window_event(shell::App& /*app*/, shell::Window& window, shell::WindowEvent& event) {
  switch (event.kind) {
    case shell::WindowEventKind::CloseRequested: {
      // Windows are never destroyed by a close request; only quitting ends them.
      event.prevent_close();
      if (const auto hidden = window.hide(); !hidden) {
        logging::error(logging::kLibTarget, "[window] hide " + window.label() + " failed: " + hidden.error());
      }
      return;
    }
    default:
      return;
  }
}

Result<void> run_setup(shell::App& app) {
  // Managed state and native services register here, in this order: today window state,
  // auxiliary window state, auto-updater, reminder scheduler; then first-run autostart and the tray.
  commands::starter::init_autostart(app);
  if (auto tray = commands::tray::create_tray(app); !tray) return tray.take_error();
  return {};
}

void handle_second_instance(shell::App& app) {
  if (const auto shown = commands::window::show_main_window_on_main_thread(app); !shown) {
    logging::error(logging::kLibTarget, "[single-instance] show main window failed: " + shown.error());
  }
}

}  // namespace quorvel::startup
