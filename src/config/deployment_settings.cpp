/*
 * Loads deployment settings in layers: the member defaults first, then string values from a JSON
 * file, then non-empty environment variables. It also serialises the result under camel-case keys
 * for the page. One static table ties each setting's member pointer to its file key, page key and
 * environment variable. Loading and serialising therefore visit the same fields in the same order.
 */
#include "config/deployment_settings.h"

#include <utility>
#include <vector>

#include "helpers/atomic_file.h"

namespace quorvel::config {
namespace {

using Json = nlohmann::ordered_json;

// Each setting with its file key, page key and environment variable (empty when none).
struct SettingField {
  // Pointer to a member, so one loop can read or write any setting through settings.*member.
  std::string DeploymentSettings::*member;
  const char* file_key;
  const char* page_key;
  const char* environment_variable;
};

// Built once on the first call and shared by the loader and the page serialiser.
const std::vector<SettingField>& setting_fields() {
  static const std::vector<SettingField> fields = {
      {&DeploymentSettings::api_base_url, "api_base_url", "apiBaseUrl", "QUORVEL_API_BASE_URL"},
      {&DeploymentSettings::analytics_url, "analytics_url", "analyticsUrl", "QUORVEL_ANALYTICS_URL"},
      {&DeploymentSettings::update_manifest_url, "update_manifest_url", "updateManifestUrl",
       "QUORVEL_UPDATE_MANIFEST_URL"},
      {&DeploymentSettings::update_public_key, "update_public_key", "updatePublicKey", "QUORVEL_UPDATE_PUBKEY"},
      {&DeploymentSettings::wechat_qr_host, "wechat_qr_host", "wechatQrHost", ""},
      {&DeploymentSettings::help_url, "help_url", "helpUrl", ""},
      {&DeploymentSettings::agreement_url, "agreement_url", "agreementUrl", ""},
      {&DeploymentSettings::privacy_url, "privacy_url", "privacyUrl", ""},
      {&DeploymentSettings::faq_url, "faq_url", "faqUrl", ""},
      {&DeploymentSettings::website_url, "website_url", "websiteUrl", ""},
      {&DeploymentSettings::update_log_url, "update_log_url", "updateLogUrl", ""},
      {&DeploymentSettings::feedback_group_url, "feedback_group_url", "feedbackGroupUrl", ""},
  };
  return fields;
}

}  // namespace

DeploymentSettings load_deployment_settings(const std::filesystem::path& settings_file,
                                            const shell::EnvironmentLookup& environment) {
  DeploymentSettings settings;
  if (const auto text = helpers::read_text_file(settings_file)) {
    // Without exceptions, malformed text parses to a discarded value that fails is_object, so a
    // broken file leaves every default in place.
    const Json file = Json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
    if (file.is_object()) {
      for (const auto& field : setting_fields()) {
        const auto found = file.find(field.file_key);
        // A value that is not a string, such as a number or null, is ignored and the earlier value
        // stays.
        if (found != file.end() && found->is_string()) settings.*field.member = found->get<std::string>();
      }
    }
  }
  for (const auto& field : setting_fields()) {
    // Fields with an empty variable name cannot be set from the environment at all.
    if (*field.environment_variable == '\0') continue;
    // An empty variable counts as unset, so exporting QUORVEL_API_BASE_URL with no value keeps the
    // file or default value.
    if (const auto value = environment(field.environment_variable); value && !value->empty()) {
      settings.*field.member = *value;
    }
  }
  return settings;
}

nlohmann::ordered_json to_page_json(const DeploymentSettings& settings) {
  Json page = Json::object();
  // Every field is written, including an empty update key, in table order because the ordered
  // object keeps insertion order.
  for (const auto& field : setting_fields()) page[field.page_key] = settings.*field.member;
  return page;
}

}  // namespace quorvel::config
