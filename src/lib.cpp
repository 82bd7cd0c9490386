/*
 * Starts the application. It installs the crash hook, resolves the user directories, opens the log
 * file, builds the configuration on a large-stack thread and then the command dispatcher. It then
 * fills ShellOptions with callbacks and runs the Qt shell until it ends. Failures before the shell
 * runs go to the emergency log, because the regular log may not be open yet.
 */
#include "lib.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>

#include "config/app_config.h"
#include "config/content_security_policy.h"
#include "config/deployment_settings.h"
#include "helpers/crash_hook.h"
#include "helpers/logging.h"
#include "shell/paths.h"
#include "shell/qt/qt_shell.h"
#include "startup.h"

namespace quorvel {
namespace {

namespace logging = helpers::logging;

constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Everything the shell is built from besides the folders: configuration and deployment settings.
struct AppContext {
  config::AppConfig config;
  config::DeploymentSettings settings;
};

struct ContextBuild {
  std::filesystem::path settings_file;
  std::optional<AppContext> context;
  std::string failure;
};

// Exceptions derived from std::exception are caught here; their text goes to failure and context
// stays empty.
void* build_context_thread(void* argument) {
  auto* build = static_cast<ContextBuild*>(argument);
  try {
    build->context = AppContext{config::built_in_app_config(), config::load_deployment_settings(build->settings_file)};
  } catch (const std::exception& failure) {
    build->failure = failure.what();
  }
  return nullptr;
}

// Builds the application context on its own thread with an 8 MiB stack and waits for it.
AppContext build_context_on_large_stack(const std::filesystem::path& settings_file) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextThreadStack);
  // build lives on the caller's stack and is read only after pthread_join, which makes the
  // thread's writes visible without a lock.
  ContextBuild build{settings_file, std::nullopt, {}};
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, build_context_thread, &build);
  pthread_attr_destroy(&attributes);
  // fatal does not return, so the join below never runs on a thread that was not created.
  if (created != 0) logging::fatal("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  // With no context, the process ends at once with status 101 and the failure text goes to
  // standard error, not to the log file.
  if (!build.context) {
    std::fprintf(stderr, "the generated application context failed fatally during creation: %s\n",
                 build.failure.c_str());
    std::exit(101);
  }
  return std::move(*build.context);
}

// Exposes the settings to page scripts as a frozen global, so page code cannot reassign its
// top-level fields.
std::string page_globals_script(const config::DeploymentSettings& settings) {
  return "window.__QUORVEL_SETTINGS__ = Object.freeze(" + config::to_page_json(settings).dump() + ");\n";
}

}  // namespace

int run() {
  logging::install_panic_hook();

  // Without directories there is nowhere to log or keep settings, so the failure goes to the
  // emergency log and run returns 0.
  const auto directories = shell::resolve_user_directories(std::string(config::kIdentifier));
  if (!directories) {
    logging::append_emergency_log(logging::kRuntimeTag, directories.error());
    return 0;
  }
  // A failed log file is recorded but is not fatal: startup goes on, and later records are
  // dropped.
  if (const auto log = logging::init_log_file(directories.value().logs); !log) {
    logging::append_emergency_log(logging::kRuntimeTag, "log facility failed: " + log.error());
  }

  // The shell facilities are registered in this order: log, global shortcut, process, updater,
  // single instance, dialog, deep link, opener, HTTP client, autostart. The command dispatcher
  // and the handlers come after them.
  const AppContext context = build_context_on_large_stack(directories.value().local_data / "settings.json");
  // dispatcher and context stay owned by this frame; the callbacks below capture them by
  // reference, so they are valid only until run returns.
  std::unique_ptr<commands::CommandDispatcher> dispatcher = startup::build_command_dispatcher(context.settings);

  shell::qt::ShellOptions options;
  options.product_name = std::string(config::kProductName);
  options.identifier = std::string(config::kIdentifier);
  options.directories = directories.value();
  options.main_window = context.config.main_window;
#ifdef QUORVEL_DEVELOPMENT_PAGES
  options.page_origin = std::string(config::kDevelopmentPageOrigin);
#else
  options.page_origin = std::string(config::kAppOrigin);
#endif
  options.common_page_script = page_globals_script(context.settings);
  options.content_security_policy = config::content_security_policy(context.settings);
  options.on_command = [&dispatcher](shell::App& app, std::shared_ptr<shell::Window> caller, const std::string& command,
                                     const shell::Json& arguments, shell::qt::CommandReply reply) {
    dispatcher->dispatch(commands::CommandContext{app, std::move(caller)}, command, arguments, std::move(reply));
  };
  options.on_window_event = startup::handle_window_event;
  options.on_setup = [&context](shell::App& app) { return startup::run_setup(app, context.settings); };
  options.after_first_paint = startup::run_after_first_paint;
  options.on_second_instance = startup::handle_second_instance;
  options.on_loop_end = startup::finish_window_work;

  // A failed shell goes to the emergency log and gives status 0; a normal end flushes the log file
  // and returns the shell's own status.
  const Result<int> ended = shell::qt::run_shell(std::move(options));
  if (!ended) {
    logging::append_emergency_log(logging::kRuntimeTag, ended.error());
    return 0;
  }
  logging::flush();
  return ended.value();
}

}  // namespace quorvel
