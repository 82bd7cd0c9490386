#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/paths.h"

namespace quorvel::config {

// Where this deployment's services live. Built-in defaults point at the reference service on the
// loopback host; "settings.json" in the local data folder overrides them, and the environment
// overrides both.
struct DeploymentSettings {
  std::string api_base_url = "http://127.0.0.1:3000/api/v1";
  std::string analytics_url = "http://127.0.0.1:3000/api/v1/events";
  std::string update_manifest_url = "http://127.0.0.1:3000/update/latest.json";
  // Base64 minisign-style public key; empty means no update can ever verify, so none installs.
  std::string update_public_key;
  std::string wechat_qr_host = "open.weixin.qq.com";
  std::string help_url = "http://127.0.0.1:3000/pages/help";
  std::string agreement_url = "http://127.0.0.1:3000/pages/agreement";
  std::string privacy_url = "http://127.0.0.1:3000/pages/privacy";
  std::string faq_url = "http://127.0.0.1:3000/pages/faq";
  std::string website_url = "http://127.0.0.1:3000/";
  std::string update_log_url = "http://127.0.0.1:3000/pages/update-log";
  std::string feedback_group_url = "http://127.0.0.1:3000/pages/feedback";
};

// Reads the settings file (missing or unreadable: defaults, with unknown keys ignored), then applies
// QUORVEL_API_BASE_URL, QUORVEL_ANALYTICS_URL, QUORVEL_UPDATE_MANIFEST_URL and QUORVEL_UPDATE_PUBKEY.
DeploymentSettings load_deployment_settings(const std::filesystem::path& settings_file,
                                            const shell::EnvironmentLookup& environment = shell::read_environment);

// The settings as the page reads them (camel-case keys).
nlohmann::ordered_json to_page_json(const DeploymentSettings& settings);

}  // namespace quorvel::config
