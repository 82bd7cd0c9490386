/*
 * Fetches the update manifest over HTTP and reduces it to the release to offer.
 * fetch_update_manifest sends one GET with a thirty-second timeout, reads the whole body and
 * passes it to read_update_manifest. ManifestUpdateChecker::check keeps only the release part of
 * that result.
 */
#include "commands/updater/manifest_checker.h"

namespace quorvel::commands::updater {

namespace {
constexpr uint32_t kManifestTimeoutMilliseconds = 30'000;
}

Result<std::optional<ManifestEntry>> fetch_update_manifest(shell::App& app, const UpdaterSettings& settings) {
  shell::HttpClient* client = app.http_client();
  if (client == nullptr) return fail("the HTTP client is not available");
  auto head = client->send(shell::HttpRequest{"GET", settings.manifest_url, {{"Accept", "application/json"}},
                                              std::nullopt, kManifestTimeoutMilliseconds, {}});
  if (!head) return head.take_error();
  const auto text = shell::read_whole_body(*client, head.value().id);
  if (!text) return text.take_error();
  // The status is checked only after the body has been read in full; a non-200 answer fails
  // without being parsed.
  if (head.value().status != 200) {
    return fail("update manifest request failed with status " + std::to_string(head.value().status));
  }
  return read_update_manifest(text.value(), settings.current_version, settings.target);
}

Result<std::optional<UpdateRelease>> ManifestUpdateChecker::check() {
  auto entry = fetch_update_manifest(m_app, m_settings);
  if (!entry) return entry.take_error();
  if (!entry.value()) return std::optional<UpdateRelease>();
  return std::optional<UpdateRelease>(entry.value()->release);
}

}  // namespace quorvel::commands::updater
