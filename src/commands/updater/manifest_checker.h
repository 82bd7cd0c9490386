#pragma once

#include <string>

#include "commands/updater/manifest.h"
#include "shell/shell.h"

namespace quorvel::commands::updater {

struct UpdaterSettings {
  std::string manifest_url;
  std::string public_key;  // base64 of the minisign public key file
  std::string current_version;
  std::string target;
};

// Fetches the manifest through the shell's HTTP client (30-second limit) and reads it.
Result<std::optional<ManifestEntry>> fetch_update_manifest(shell::App& app, const UpdaterSettings& settings);

// The background check: the manifest, and nothing more.
class ManifestUpdateChecker : public UpdateChecker {
 public:
  ManifestUpdateChecker(shell::App& app, UpdaterSettings settings) : m_app(app), m_settings(std::move(settings)) {}
  Result<std::optional<UpdateRelease>> check() override;

 private:
  shell::App& m_app;
  UpdaterSettings m_settings;
};

}  // namespace quorvel::commands::updater
