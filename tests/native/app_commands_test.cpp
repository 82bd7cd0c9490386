#include "commands/app.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_shell.h"
#include "log_capture.h"
#include "startup.h"

namespace quorvel::commands::app {
namespace {

using testing::FakeApp;
using testing::LogCapture;
using testing::TemporaryDirectory;

Result<Json> call(const std::string& name, const Json& arguments, FakeApp& app) {
  const auto dispatcher = startup::build_command_dispatcher();
  std::optional<Result<Json>> answer;
  dispatcher->dispatch(CommandContext{app, nullptr}, name, arguments, [&](Result<Json> result) { answer = result; });
  return answer.value();
}

TEST(DebugFrontendEvent, WritesScopeEventAndPayloadRecords) {
  LogCapture capture;
  FakeApp app;
  const auto answer = call("debug_frontend_event", {{"scope", "today"}, {"event", "open"}, {"payload", nullptr}}, app);
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer.value().is_null());
  const std::string text = capture.text();
  EXPECT_NE(text.find("[quorvel_tandrel_lib::commands::app][info] [frontend-debug] today:open\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("[info] [frontend-debug] payload=null\n"), std::string::npos) << text;
}

TEST(DebugApiRequest, WritesThreeRecordsWithIndentedJsonAndMaskedSecrets) {
  LogCapture capture;
  FakeApp app;
  const Json headers = {{"Content-Type", "application/json"},
                        {"Authorization", "Bearer abcdefghijklmnopqrstuvwxyz0123456789"},
                        {"cookie", "sid=secret-session"}};
  const auto answer = call("debug_api_request",
                           {{"method", "POST"}, {"url", "http://127.0.0.1:3000/api/v1/todos"}, {"headers", headers},
                            {"body", {{"title", "提交周报"}}}},
                           app);
  ASSERT_TRUE(answer.ok());
  const std::string text = capture.text();
  EXPECT_NE(text.find("[api-request] POST http://127.0.0.1:3000/api/v1/todos\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[api-request] headers={\n  \"Content-Type\": \"application/json\",\n  \"Authorization\": \"Bearer "
                      "abcdefghij...6789\",\n  \"cookie\": \"<present>\"\n}\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[api-request] body={\n  \"title\": \"提交周报\"\n}\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret-session"), std::string::npos);
  EXPECT_EQ(text.find("klmnopqrstuvwxyz"), std::string::npos);
}

TEST(DebugApiRequest, RendersFallbacksForUnrenderableValues) {
  LogCapture capture;
  debug_api_request("GET", "/me", Json("\xff\xfe"), Json("\xff"));
  const std::string text = capture.text();
  EXPECT_NE(text.find("[api-request] headers={}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[api-request] body=null\n"), std::string::npos) << text;
}

struct MaskCase {
  Json headers;
  Json expected;
};

TEST(MaskSensitiveHeaders, MasksAuthorizationAndCookiesInEveryShape) {
  const std::vector<MaskCase> cases = {
      {{{"authorization", "Bearer 0123456789abcdefghijKLMN"}}, {{"authorization", "Bearer 0123456789...KLMN"}}},
      {{{"AUTHORIZATION", "token-without-scheme"}}, {{"AUTHORIZATION", "<present>"}}},
      {{{"Authorization", "Bearer short"}}, {{"Authorization", "Bearer <present>"}}},
      {{{"Authorization", 12345}}, {{"Authorization", "<present>"}}},
      {{{"Set-Cookie", "a=b"}, {"Accept", "*/*"}}, {{"Set-Cookie", "<present>"}, {"Accept", "*/*"}}},
      {Json::array({Json::array({"Authorization", "Bearer 0123456789abcdefghijKLMN"}), Json::array({"X-Trace", "1"})}),
       Json::array({Json::array({"Authorization", "Bearer 0123456789...KLMN"}), Json::array({"X-Trace", "1"})})},
      {nullptr, nullptr},
      {"plain text", "plain text"},
  };
  for (const auto& entry : cases) EXPECT_EQ(mask_sensitive_headers(entry.headers), entry.expected) << entry.headers;
}

TEST(ReadInstallerSource, AnswersTheJsonValueOrNull) {
  TemporaryDirectory folder;
  FakeApp app;
  app.executable_folder = folder.path();
  const auto source = folder.path() / "installer-source.json";

  EXPECT_TRUE(call("read_installer_source", Json::object(), app).value().is_null()) << "missing file";

  std::ofstream(source) << R"({"channel":"website","campaign":"winter"})";
  EXPECT_EQ(call("read_installer_source", Json::object(), app).value(),
            Json({{"channel", "website"}, {"campaign", "winter"}}));

  std::ofstream(source) << "not json {";
  EXPECT_TRUE(call("read_installer_source", Json::object(), app).value().is_null()) << "invalid json";

  std::ofstream(source) << R"("store")";
  EXPECT_EQ(call("read_installer_source", Json::object(), app).value(), Json("store"));

  app.executable_folder.reset();
  EXPECT_TRUE(call("read_installer_source", Json::object(), app).value().is_null()) << "no executable folder";
}

}  // namespace
}  // namespace quorvel::commands::app
