#pragma once

// Entry to the Qt shell. Qt-free on purpose: the start-up code includes it without seeing Qt.

#include <functional>
#include <memory>
#include <string>

#include "shell/paths.h"
#include "shell/shell.h"

namespace quorvel::shell::qt {

using CommandReply = std::function<void(Result<Json>)>;
using CommandHandler = std::function<void(App& app, std::shared_ptr<Window> caller, const std::string& command,
                                          const Json& arguments, CommandReply reply)>;
using WindowEventHandler = std::function<void(App& app, Window& window, WindowEvent& event)>;
using SetupStep = std::function<Result<void>(App& app)>;
using SecondInstanceHandler = std::function<void(App& app)>;

struct ShellOptions {
  std::string product_name;
  std::string identifier;
  UserDirectories directories;
  WindowDefinition main_window;
  // "app://localhost" for the embedded pages, or a development server origin.
  std::string page_origin;
  // Page globals set in every window before its scripts run.
  std::string common_page_script;
  // The content security policy every page served on the application scheme carries.
  std::string content_security_policy;
  CommandHandler on_command;
  WindowEventHandler on_window_event;
  SetupStep on_setup;
  // Runs once on the main thread after the setup step, when the main window has painted its first
  // screen (or a few seconds have passed without it): set-up the first screen does not need. A
  // failure is fatal, as in the setup step.
  SetupStep after_first_paint;
  SecondInstanceHandler on_second_instance;
  // Runs once the event loop has ended, before the app and its windows are torn down; calls from
  // other threads to the main thread are still answered while it runs.
  std::function<void(App& app)> on_loop_end;
};

// Builds the shell and runs its event loop until the application exits; answers the exit code.
// A second launch hands over to the running instance and answers 0 at once. An error means the
// shell could not be built. A failing setup step ends the process as a fatal failure.
Result<int> run_shell(ShellOptions options);

}  // namespace quorvel::shell::qt
