/*
 * Finds the registered auxiliary window state and builds each auxiliary window once per label. A
 * first lookup without the lock serves the common case where the window exists. A lock on the
 * caller's guard and a second lookup then keep two racing callers from both creating the window.
 */
#include "commands/window/window_creation.h"

#include "commands/window/aux_window_state.h"
#include "helpers/logging.h"

namespace quorvel::commands::window {

Result<std::shared_ptr<NativeAuxWindowState>> aux_window_state(shell::App& app) {
  auto state = app.states().get<NativeAuxWindowState>();
  // Missing when the setup step has not registered the state.
  if (!state) return fail("the auxiliary window state is not registered");
  return state;
}

Result<std::shared_ptr<shell::Window>> create_window_once(shell::App& app, helpers::Guarded<std::monostate>& creation,
                                                          const shell::WindowDefinition& definition,
                                                          const WindowCreationTexts& texts) {
  // Fast path: an existing window is returned without taking the lock.
  if (auto existing = app.window(definition.label)) return existing;
  auto held = creation.lock();
  if (!held) return held.take_error();
  // Another caller may have created it while this one waited for the lock.
  if (auto existing = app.window(definition.label)) return existing;
  helpers::logging::info(texts.log_target, texts.creating);
  auto created = app.create_window(definition);
  if (!created) {
    // The same text, prefix followed by the shell's error, is logged and returned.
    const std::string message = texts.failure_prefix + created.error();
    helpers::logging::error(texts.log_target, message);
    return fail(message);
  }
  return created;
}

}  // namespace quorvel::commands::window
