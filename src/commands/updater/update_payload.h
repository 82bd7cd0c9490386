#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/updater/update_release.h"

namespace quorvel::commands::updater {

// One available release as the page sees it, with what started the check
// ("startup", "interval" or "enabled").
struct AutoUpdateAvailablePayload {
  std::string reason;
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;
  std::string target;
};

AutoUpdateAvailablePayload make_payload(const UpdateRelease& release, const std::string& reason);

// Keys in the order "reason", "currentVersion", "version", "date", "body", "target".
nlohmann::ordered_json to_json(const AutoUpdateAvailablePayload& payload);

// An RFC 3339 time ("2026-12-20T08:00:00+08:00", "2026-12-20T00:00:00.5Z") as
// "2026-12-20 08:00:00 +08:00"; nothing when the text is not such a time.
std::optional<std::string> render_release_date(const std::string& rfc3339);

}  // namespace quorvel::commands::updater
