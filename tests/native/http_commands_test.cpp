/*
 * Tests the http commands through a CommandDispatcher running against a FakeApp whose HTTP client
 * is a scripted double, and tests facilities::HttpScope directly. The fixture's call dispatches
 * one command for its current window and needs the result callback to fire before dispatch
 * returns. The scripted client gives every request id 7 and serves two preset body chunks. That
 * lets the tests check whole-body fetches, streamed reads, cancel, URL and redirect refusal,
 * argument errors, network errors and window refusal, and through client.sent whether anything was
 * sent at all.
 */
#include "commands/http.h"

#include <gtest/gtest.h>

#include <deque>

#include "fake_shell.h"

namespace quorvel::commands::http {
namespace {

using testing::FakeApp;

// Answers every request with a scripted head and body chunks.
class ScriptedHttpClient : public shell::HttpClient {
 public:
  // The request is logged before send_error is checked, so failed sends also appear in sent.
  Result<shell::HttpResponseHead> send(const shell::HttpRequest& request) override {
    sent.push_back(request);
    if (send_error) return fail(*send_error);
    // The head echoes the request URL, so tests can check that the URL passed through unchanged.
    shell::HttpResponseHead head{7, 200, "OK", request.url, {{"content-type", "text/event-stream"}}};
    return head;
  }
  Result<std::optional<std::string>> read_chunk(uint64_t id) override {
    // Any id other than the one issued is an error, so a passing read shows the command forwarded
    // the id as given.
    if (id != 7) return fail("unknown request id " + std::to_string(id));
    if (cancelled) return fail("request 7 was cancelled");
    // An empty deque answers a successful empty optional, which the commands treat as the end of
    // the body.
    if (chunks.empty()) return std::optional<std::string>();
    std::string chunk = chunks.front();
    chunks.pop_front();
    return std::optional<std::string>(chunk);
  }
  // Ignores the id; after this, every read_chunk for id 7 fails.
  Result<void> cancel(uint64_t) override {
    cancelled = true;
    return {};
  }
  void cancel_all(const std::string&) override { cancelled = true; }

  std::vector<shell::HttpRequest> sent;
  // fetch joins these two chunks into the body; a streamed read answers them one per call.
  std::deque<std::string> chunks{"data: {\"a\":1}\n\n", "data: [DONE]\n\n"};
  std::optional<std::string> send_error;
  bool cancelled = false;
};

class HttpCommandsTest : public ::testing::Test {
 protected:
  HttpCommandsTest() {
    app.http = &client;
    // Only one http base is configured; https URLs are allowed without being listed.
    register_commands(dispatcher, facilities::HttpScope({"http://127.0.0.1:4100/api/v1"}));
    // Commands run as this window; OnlyAppWindowsMayUseTheClient swaps in another label to be
    // refused.
    window = app.add_window("today-floating");
  }

  Result<Json> call(const std::string& name, const Json& arguments) {
    std::optional<Result<Json>> answer;
    dispatcher.dispatch(CommandContext{app, window}, name, arguments, [&](Result<Json> result) { answer = result; });
    // value() throws std::bad_optional_access if the handler did not answer before dispatch
    // returned.
    return answer.value();
  }

  // Headers go as a list of [name, value] pairs and the timeout in milliseconds, as the checks on
  // client.sent below confirm.
  static Json request_to(const std::string& url) {
    return {{"method", "POST"},
            {"url", url},
            {"headers", Json::array({Json::array({"Content-Type", "application/json"})})},
            {"body", "{\"stream\":true}"},
            {"timeout", 30000}};
  }

  FakeApp app;
  ScriptedHttpClient client;
  CommandDispatcher dispatcher;
  std::shared_ptr<testing::FakeWindow> window;
};

TEST_F(HttpCommandsTest, FetchAnswersStatusHeadersAndTheWholeBody) {
  const auto answer = call("http:fetch", request_to("http://127.0.0.1:4100/api/v1/ai/chat"));
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The body is both chunks concatenated, and headers come back in the same pair form they were
  // sent.
  EXPECT_EQ(answer.value(), (Json{{"status", 200},
                                  {"statusText", "OK"},
                                  {"url", "http://127.0.0.1:4100/api/v1/ai/chat"},
                                  {"headers", Json::array({Json::array({"content-type", "text/event-stream"})})},
                                  {"body", "data: {\"a\":1}\n\ndata: [DONE]\n\n"}}));
  ASSERT_EQ(client.sent.size(), 1u);
  EXPECT_EQ(client.sent[0].method, "POST");
  EXPECT_EQ(client.sent[0].body, "{\"stream\":true}");
  EXPECT_EQ(client.sent[0].timeout_milliseconds, 30000u);
  EXPECT_EQ(client.sent[0].headers, (shell::HttpHeaders{{"Content-Type", "application/json"}}));
}

TEST_F(HttpCommandsTest, StreamAnswersTheHeadThenBase64ChunksThenNull) {
  const auto head = call("http:fetch_stream", request_to("https://api.example.test/v1/chat"));
  ASSERT_TRUE(head.ok()) << head.error();
  EXPECT_EQ(head.value()["id"], 7);
  // Each chunk comes back base64-encoded under "data".
  EXPECT_EQ(call("http:read_chunk", {{"id", 7}}).value(), (Json{{"data", "ZGF0YTogeyJhIjoxfQoK"}}));
  EXPECT_EQ(call("http:read_chunk", {{"id", 7}}).value(), (Json{{"data", "ZGF0YTogW0RPTkVdCgo="}}));
  // A third read finds the deque empty and answers JSON null.
  EXPECT_TRUE(call("http:read_chunk", {{"id", 7}}).value().is_null());
}

TEST_F(HttpCommandsTest, CancelEndsReading) {
  ASSERT_TRUE(call("http:fetch_stream", request_to("https://api.example.test/v1/chat")).ok());
  EXPECT_TRUE(call("http:cancel", {{"id", 7}}).ok());
  const auto after = call("http:read_chunk", {{"id", 7}});
  ASSERT_FALSE(after.ok());
  // The client's error text reaches the caller unchanged.
  EXPECT_EQ(after.error(), "request 7 was cancelled");
}

TEST_F(HttpCommandsTest, RefusesUrlsOutsideTheScopeWithoutSending) {
  // Each URL lies outside the scope: another host, another port, another scheme, or nothing
  // parsable.
  for (const char* url : {"http://example.test/api", "http://127.0.0.1:8080/x", "file:///etc/passwd", "ftp://a/b",
                          "javascript:alert(1)", "not a url"}) {
    for (const char* command : {"http:fetch", "http:fetch_stream"}) {
      const auto answer = call(command, request_to(url));
      ASSERT_FALSE(answer.ok()) << url;
      EXPECT_EQ(answer.error(), std::string("url not allowed on the configured scope: ") + url);
    }
  }
  // Refusal happens before the client is reached.
  EXPECT_TRUE(client.sent.empty());
}

TEST_F(HttpCommandsTest, EveryRedirectHopIsCheckedAgainstTheScope) {
  for (const char* command : {"http:fetch", "http:fetch_stream"}) {
    ASSERT_TRUE(call(command, request_to("http://127.0.0.1:4100/api/v1/me")).ok()) << command;
  }
  ASSERT_EQ(client.sent.size(), 2u);
  for (const shell::HttpRequest& sent : client.sent) {
    // The fake client never follows redirects, so the test calls the check the command attached to
    // each request.
    ASSERT_TRUE(sent.check_redirect) << "the client is told how to check each hop";
    // A hop to an http host outside the scope is refused, and the message names the target.
    const auto refused = sent.check_redirect("http://127.0.0.1:4100/api/v1/me", "http://169.254.169.254/latest");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "url not allowed on the configured scope: http://169.254.169.254/latest");
    // An https target is accepted from an allowed http origin.
    EXPECT_TRUE(sent.check_redirect("http://127.0.0.1:4100/api/v1/me", "https://cdn.example.test/a").ok());
  }
}

TEST_F(HttpCommandsTest, BadArgumentsAreErrorsNamingTheKey) {
  auto request = request_to("https://api.example.test/");
  // A header given as one string instead of a pair is refused, and the message names both the key
  // and the command.
  request["headers"] = Json::array({"Content-Type: text/plain"});
  EXPECT_EQ(call("http:fetch", request).error(),
            "invalid args `headers` for command `http:fetch`: expected a list of [name, value] pairs");
  request = request_to("https://api.example.test/");
  // A negative timeout is refused; only the failure, not its text, is checked.
  request["timeout"] = -5;
  EXPECT_FALSE(call("http:fetch", request).ok());
  // An id given as a string is refused, even though its text matches an issued id.
  EXPECT_EQ(call("http:read_chunk", {{"id", "7"}}).error(),
            "invalid args `id` for command `http:read_chunk`: expected a request id");
  EXPECT_TRUE(client.sent.empty());
}

TEST_F(HttpCommandsTest, NetworkFailuresReachThePageAsText) {
  client.send_error = "error sending request for url (https://api.example.test/): Connection refused";
  // The client's send error passes through as the command's error text.
  EXPECT_EQ(call("http:fetch", request_to("https://api.example.test/")).error(), *client.send_error);
}

TEST_F(HttpCommandsTest, OnlyAppWindowsMayUseTheClient) {
  // Replaces the fixture window, so the next call runs as a label the commands do not accept.
  window = app.add_window("stranger");
  EXPECT_EQ(call("http:fetch", request_to("https://api.example.test/")).error(),
            "command http:fetch is not allowed for window stranger");
}

struct ScopeCase {
  const char* url;
  bool allowed;
};

TEST(HttpScope, AllowsHttpsTheLocalServiceAndTheConfiguredHostsOnly) {
  // The unparsable entry does not stop construction; the valid entry still applies.
  const facilities::HttpScope scope({"http://10.1.2.3:8000/api/v1", "not a url"});
  const std::vector<ScopeCase> cases = {
      {"https://anything.example/path?q=1", true},
      {"HTTPS://Upper.Example", true},
      {"http://127.0.0.1:3000/api/v1/me", true},
      {"http://localhost:3000", true},
      {"http://LOCALHOST:3000/x", true},
      {"http://10.1.2.3:8000/api/v1/events", true},
      {"http://10.1.2.3:8001/api/v1", false},
      {"http://127.0.0.1:3001/", false},
      {"http://127.0.0.1/", false},
      {"http://user@127.0.0.1:3000@evil.test/", false},
      {"http://127.0.0.1:3000.evil.test/", false},
      {"ws://127.0.0.1:3000/ws", false},
      {"", false},
  };
  // The URL is streamed into the message so a failure names the case.
  for (const auto& entry : cases) EXPECT_EQ(scope.allows(entry.url), entry.allowed) << entry.url;
}

struct RedirectCase {
  const char* from;
  const char* to;
  bool followed;
};

TEST(HttpScope, ARedirectIsFollowedOnlyWithinTheScopeAndNeverFromHttpsToHttp) {
  const facilities::HttpScope scope({"http://10.1.2.3:8000/api/v1"});
  // Hops within the scope, and hops from http to https, are followed. A hop from https to http is
  // refused, even when the http target is itself allowed, as in the last two rows.
  const std::vector<RedirectCase> cases = {
      {"http://10.1.2.3:8000/api/v1/a", "http://10.1.2.3:8000/api/v1/b", true},
      {"http://10.1.2.3:8000/api/v1/a", "https://elsewhere.example/b", true},
      {"https://api.example/a", "https://cdn.example/b", true},
      {"http://127.0.0.1:3000/a", "http://localhost:3000/b", true},
      {"http://10.1.2.3:8000/api/v1/a", "http://10.1.2.3:9000/b", false},
      {"http://10.1.2.3:8000/api/v1/a", "http://169.254.169.254/latest/meta-data", false},
      {"http://10.1.2.3:8000/api/v1/a", "file:///etc/passwd", false},
      {"https://api.example/a", "http://127.0.0.1:3000/b", false},
      {"https://api.example/a", "http://10.1.2.3:8000/api/v1/b", false},
  };
  for (const auto& entry : cases) {
    const auto refusal = scope.redirect_refusal(entry.from, entry.to);
    // An empty refusal means the hop is followed; otherwise it holds the same message as a direct
    // refusal.
    EXPECT_EQ(!refusal, entry.followed) << entry.from << " -> " << entry.to;
    if (refusal) {
      EXPECT_EQ(*refusal, std::string("url not allowed on the configured scope: ") + entry.to);
    }
  }
}

}  // namespace
}  // namespace quorvel::commands::http
