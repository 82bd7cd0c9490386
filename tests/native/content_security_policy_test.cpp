#include "config/content_security_policy.h"

#include <gtest/gtest.h>

namespace quorvel::config {
namespace {

TEST(ContentSecurityPolicy, AllowsTheAppItselfAndTheConfiguredHostsOnly) {
  EXPECT_EQ(content_security_policy(DeploymentSettings{}),
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: blob: http://127.0.0.1:3000; font-src 'self' data:; "
            "connect-src 'self' http://127.0.0.1:3000 ws://127.0.0.1:3000; "
            "frame-src https://open.weixin.qq.com:443 http://127.0.0.1:3000; object-src 'none'; base-uri 'none';");

  DeploymentSettings deployed;
  deployed.api_base_url = "https://api.quorvel.example/api/v1";
  deployed.analytics_url = "https://events.quorvel.example/v1/events";
  deployed.update_manifest_url = "https://updates.quorvel.example/update/latest.json";
  deployed.wechat_qr_host = "qr.example";
  const std::string policy = content_security_policy(deployed);
  // Each https URL is cut to its origin with port 443 written out. The API origin appears a second
  // time as wss, ahead of the analytics and update origins.
  EXPECT_NE(policy.find("connect-src 'self' https://api.quorvel.example:443 wss://api.quorvel.example:443 "
                        "https://events.quorvel.example:443 https://updates.quorvel.example:443;"),
            std::string::npos)
      << policy;
  // The QR host is given as a bare host name and becomes an https origin on port 443, placed
  // before the API origin.
  EXPECT_NE(policy.find("frame-src https://qr.example:443 https://api.quorvel.example:443;"), std::string::npos)
      << policy;
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

// The settings file is the user's to edit; nothing in it may end a directive or the page's tag.
TEST(ContentSecurityPolicy, AddressesThatAreNotPlainOriginsAreLeftOut) {
  DeploymentSettings hostile;
  hostile.api_base_url = "https://a.example\"><script>alert(1)</script>/api/v1";
  hostile.analytics_url = "https://b.example;script-src *";
  hostile.update_manifest_url = "javascript:alert(1)";
  hostile.wechat_qr_host = "qr.example' 'unsafe-inline";
  const std::string policy = content_security_policy(hostile);
  for (const char* forbidden : {"\"", "<", ">", "*", "javascript", "qr.example", "a.example", "b.example"}) {
    EXPECT_EQ(policy.find(forbidden), std::string::npos) << forbidden << " in " << policy;
  }
  EXPECT_NE(policy.find("script-src 'self';"), std::string::npos);
  // With every address dropped, frame-src falls back to 'none' instead of becoming an empty
  // directive, and script-src stays 'self'.
  EXPECT_NE(policy.find("frame-src 'none';"), std::string::npos) << policy;
}

}  // namespace
}  // namespace quorvel::config
