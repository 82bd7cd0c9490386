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
  // The reminders handed to the reminder window since its page last hid it, so that a page that
  // loads after a batch was sent can ask for them again.
  helpers::Guarded<std::optional<nlohmann::ordered_json>> pending_reminder_payload;
};

}  // namespace quorvel::commands::window
