#include "startup.h"

#include "commands/app.h"
#include "commands/core_facility.h"
#include "commands/desktop_facilities.h"
#include "commands/http.h"
#include "commands/reminder/reminder_commands.h"
#include "commands/reminder/scheduler_thread.h"
#include "commands/reminder/state_file.h"
#include "commands/settings_cache/commands.h"
#include "commands/starter.h"
#include "commands/tray.h"
#include "commands/updater/manifest_checker.h"
#include "commands/updater/native_auto_updater.h"
#include "commands/updater/updater_commands.h"
#include "commands/updater/updater_facility.h"
#include "commands/window/aux_window_state.h"
#include "commands/window/main_window.h"
#include "commands/window/today_window_docking.h"
#include "commands/window/window_commands.h"
#include "config/app_config.h"
#include "helpers/logging.h"

namespace quorvel::startup {

namespace logging = helpers::logging;

namespace {

commands::updater::UpdaterSettings updater_settings(const config::DeploymentSettings& settings) {
  return {settings.update_manifest_url, settings.update_public_key, std::string(config::kVersion),
          commands::updater::current_update_target()};
}

}  // namespace

std::unique_ptr<commands::CommandDispatcher> build_command_dispatcher(const config::DeploymentSettings& settings) {
  auto dispatcher = std::make_unique<commands::CommandDispatcher>();
  commands::app::register_commands(*dispatcher);
  commands::core_facility::register_commands(*dispatcher);
  commands::window::register_commands(*dispatcher);
  commands::reminder::register_commands(*dispatcher);
  commands::settings_cache::register_commands(*dispatcher);
  commands::desktop_facilities::register_commands(*dispatcher);
  commands::updater::register_commands(*dispatcher);
  commands::updater::register_facility_commands(*dispatcher, updater_settings(settings));
  commands::http::register_commands(*dispatcher,
                                    facilities::HttpScope({settings.api_base_url, settings.analytics_url}));
  return dispatcher;
}

void handle_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event) {
  const bool today_window = window.label() == config::kTodayWindowLabel;
  switch (event.kind) {
    case shell::WindowEventKind::CloseRequested: {
      // Windows are never destroyed by a close request; only quitting ends them.
      event.prevent_close();
      if (const auto hidden = window.hide(); !hidden) {
        logging::error(logging::kLibTarget, "[window] hide " + window.label() + " failed: " + hidden.error());
      }
      return;
    }
    case shell::WindowEventKind::FocusLost: {
      if (!today_window) return;
      if (const auto scheduled = commands::window::schedule_today_window_delayed_dock(app, true); !scheduled) {
        logging::error(logging::kLibTarget, "[today-window] schedule blur dock failed: " + scheduled.error());
      }
      return;
    }
    case shell::WindowEventKind::Moved: {
      if (today_window) commands::window::handle_today_window_moved(app);
      return;
    }
    default:
      return;
  }
}

Result<void> run_setup(shell::App& app, const config::DeploymentSettings& settings) {
  // Managed state and native services register here, in this order: today window state,
  // auxiliary window state, auto-updater, reminder scheduler (whose thread starts here). The update
  // scheduler, first-run autostart and the tray wait for the main window's first paint
  // (run_after_first_paint).
  app.states().manage(std::make_shared<commands::window::NativeTodayWindowState>());
  app.states().manage(std::make_shared<commands::window::NativeAuxWindowState>());
  app.states().manage(commands::updater::init_auto_updater(
      app, std::make_shared<commands::updater::ManifestUpdateChecker>(app, updater_settings(settings))));
  {
    // The reminder thread starts before any page command is answered: its first check sees the
    // state as the last run left it, before the page's first sync replaces the to-do list.
    auto reminders = commands::reminder::make_native_reminder_scheduler(
        commands::reminder::read_native_reminder_state(app), helpers::system_clock());
    app.states().manage(std::make_shared<commands::reminder::NativeReminderScheduler>(reminders));
    commands::reminder::start_native_reminder_scheduler(app, reminders).detach();
  }
  return {};
}

Result<void> run_after_first_paint(shell::App& app) {
  // The update check starts now, so that its manifest request does not compete with the first screen.
  if (auto updater = app.states().get<commands::updater::NativeAutoUpdater>()) {
    commands::updater::start_native_auto_update_scheduler(app, updater, helpers::system_clock()).detach();
  }
  commands::starter::init_autostart(app);
  if (auto tray = commands::tray::create_tray(app); !tray) return tray.take_error();
  return {};
}

void handle_second_instance(shell::App& app) {
  if (const auto shown = commands::window::show_main_window_on_main_thread(app); !shown) {
    logging::error(logging::kLibTarget, "[single-instance] show main window failed: " + shown.error());
  }
}

void finish_window_work(shell::App& app) {
  if (auto today = app.states().get<commands::window::NativeTodayWindowState>()) today->shut_down();
}

}  // namespace quorvel::startup
