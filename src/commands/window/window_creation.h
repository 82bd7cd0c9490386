#pragma once

#include <memory>
#include <string_view>
#include <variant>

#include "helpers/guarded.h"
#include "shell/shell.h"

namespace quorvel::commands::window {

struct NativeAuxWindowState;

// The auxiliary window state, which the setup step registers before any command runs.
Result<std::shared_ptr<NativeAuxWindowState>> aux_window_state(shell::App& app);

// What to say about creating one auxiliary window.
struct WindowCreationTexts {
  std::string_view log_target;
  std::string creating;        // logged at info level before the window is built
  std::string failure_prefix;  // put before the shell's text when building fails
};

// The window labelled as in `definition`, created on first use. Callers that race for it are
// serialised by `creation`, and the one that wins creates it; the others find it made.
Result<std::shared_ptr<shell::Window>> create_window_once(shell::App& app, helpers::Guarded<std::monostate>& creation,
                                                          const shell::WindowDefinition& definition,
                                                          const WindowCreationTexts& texts);

}  // namespace quorvel::commands::window
