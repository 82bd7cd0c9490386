#pragma once

#include <memory>

#include "commands/dispatcher.h"
#include "config/deployment_settings.h"
#include "shell/shell.h"

namespace quorvel::startup {

// The full command table the pages can call.
std::unique_ptr<commands::CommandDispatcher> build_command_dispatcher(const config::DeploymentSettings& settings = {});

// Called by the shell on the main thread for every event of every window.
void handle_window_event(shell::App& app, shell::Window& window, shell::WindowEvent& event);

// Run once on the main thread when the event loop is ready, right after the main window exists:
// registers the managed state objects and starts the reminder scheduler. An error is fatal.
Result<void> run_setup(shell::App& app, const config::DeploymentSettings& settings);

// Run once on the main thread after run_setup, when the main window has painted its first screen:
// starts the auto-update scheduler, first-run autostart and the tray. An error (no
// tray) is fatal.
Result<void> run_after_first_paint(shell::App& app);

// Called in the running instance when the program is launched again.
void handle_second_instance(shell::App& app);

// Called once the event loop has ended, before the app is torn down: waits for the today window's
// slides and delayed docks, which hold the app, to end. The shell keeps answering window calls
// from other threads meanwhile.
void finish_window_work(shell::App& app);

}  // namespace quorvel::startup
