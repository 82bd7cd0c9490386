#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include "helpers/guarded.h"

namespace quorvel::commands::window {

// The managed state shared by the auxiliary windows (the today window and the reminder window).
struct NativeAuxWindowState {
  // Serialise the creation of each window, so two callers never both create it.
  helpers::Guarded<std::monostate> today_window_creation;
  helpers::Guarded<std::monostate> reminder_window_creation;
  // The last batch handed to the reminder window; kept (never cleared) so a page that loads after
  // the batch was sent can ask for it again.
  helpers::Guarded<std::optional<nlohmann::ordered_json>> pending_reminder_payload;
};

}  // namespace quorvel::commands::window
