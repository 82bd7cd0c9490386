/*
 * Converts an UpdateRelease into the payload announced to the page, serialises it with a fixed key
 * order and null for absent text, and rewrites RFC 3339 release dates into a plainer form.
 */
#include "commands/updater/update_payload.h"

#include <regex>

namespace quorvel::commands::updater {

AutoUpdateAvailablePayload make_payload(const UpdateRelease& release, const std::string& reason) {
  std::optional<std::string> date;
  // A date that does not parse is left absent instead of failing the payload.
  if (release.date) date = render_release_date(*release.date);
  return AutoUpdateAvailablePayload{reason, release.current_version, release.version, date, release.body,
                                    release.target};
}

nlohmann::ordered_json to_json(const AutoUpdateAvailablePayload& payload) {
  const auto optional_text = [](const std::optional<std::string>& text) {
    // Absent text becomes JSON null, so every key is always present.
    return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
  };
  return {{"reason", payload.reason},
          {"currentVersion", payload.current_version},
          {"version", payload.version},
          {"date", optional_text(payload.date)},
          {"body", optional_text(payload.body)},
          {"target", payload.target}};
}

std::optional<std::string> render_release_date(const std::string& rfc3339) {
  // Compiled once. The fraction in group 3 is matched but dropped from the output.
  static const std::regex pattern(
      R"(^(\d{4}-\d{2}-\d{2})[Tt ](\d{2}:\d{2}:\d{2})(\.\d+)?([Zz]|[+-]\d{2}:\d{2})$)");
  std::smatch parts;
  if (!std::regex_match(rfc3339, parts, pattern)) return std::nullopt;
  // For example, "2026-01-02t03:04:05-05:30" yields "2026-01-02 03:04:05 -05:30"; only a Z offset
  // is rewritten, as +00:00.
  const std::string offset = parts[4] == "Z" || parts[4] == "z" ? "+00:00" : parts[4].str();
  return parts[1].str() + " " + parts[2].str() + " " + offset;
}

}  // namespace quorvel::commands::updater
