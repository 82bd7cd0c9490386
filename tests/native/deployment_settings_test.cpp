#include "config/deployment_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "fake_shell.h"

namespace quorvel::config {
namespace {

using testing::TemporaryDirectory;

// The map is captured by value so the lookup stays valid after this function returns.
shell::EnvironmentLookup environment_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(DeploymentSettings, DefaultsPointAtTheLocalReferenceService) {
  TemporaryDirectory folder;
  // The file is never created here, so only the defaults apply.
  const auto settings = load_deployment_settings(folder.path() / "settings.json", environment_of({}));
  EXPECT_EQ(settings.api_base_url, "http://127.0.0.1:3000/api/v1");
  EXPECT_EQ(settings.analytics_url, "http://127.0.0.1:3000/api/v1/events");
  EXPECT_EQ(settings.update_manifest_url, "http://127.0.0.1:3000/update/latest.json");
}

TEST(DeploymentSettings, EnvironmentWinsOverTheFileWhichWinsOverDefaults) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "settings.json";
  // The unknown key is ignored, and faq_url holds a number instead of a string, so it keeps its
  // default.
  std::ofstream(file) << R"({"api_base_url":"https://api.example.test/api/v1","analytics_url":"https://a.test/e",
                            "privacy_url":"https://example.test/privacy","unknown":"ignored","faq_url":7})";
  const auto settings = load_deployment_settings(
      file, environment_of({{"QUORVEL_API_BASE_URL", "http://127.0.0.1:4000/api/v1"}, {"QUORVEL_UPDATE_PUBKEY", "KEY"}}));
  // QUORVEL_API_BASE_URL beats the file's api_base_url, while analytics_url, which has no variable
  // set, comes from the file.
  EXPECT_EQ(settings.api_base_url, "http://127.0.0.1:4000/api/v1");
  EXPECT_EQ(settings.analytics_url, "https://a.test/e");
  EXPECT_EQ(settings.privacy_url, "https://example.test/privacy");
  EXPECT_EQ(settings.update_public_key, "KEY");
  EXPECT_EQ(settings.faq_url, DeploymentSettings{}.faq_url) << "a value of the wrong type keeps the default";
}

TEST(DeploymentSettings, AnUnreadableFileKeepsTheDefaults) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "settings.json";
  // Malformed JSON leaves every default in place instead of failing the load.
  std::ofstream(file) << "{ not json";
  const auto settings = load_deployment_settings(file, environment_of({}));
  EXPECT_EQ(settings.api_base_url, DeploymentSettings{}.api_base_url);
}

TEST(DeploymentSettings, PageJsonUsesCamelCaseKeys) {
  const auto page = to_page_json(DeploymentSettings{});
  EXPECT_EQ(page["apiBaseUrl"], "http://127.0.0.1:3000/api/v1");
  EXPECT_TRUE(page.contains("updatePublicKey"));
  EXPECT_TRUE(page.contains("wechatQrHost"));
  EXPECT_TRUE(page.contains("agreementUrl"));
}

}  // namespace
}  // namespace quorvel::config
