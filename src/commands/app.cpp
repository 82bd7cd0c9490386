/*
 * Turns diagnostic calls from the pages into log lines and reads an installer note kept beside the
 * executable. The two debug commands decode their arguments into small structs and hand them to
 * debug_api_request and debug_frontend_event, which log only when the Info level is on. Request
 * headers pass through mask_sensitive_headers, which leaves the choice for each header to
 * mask_header and mask_authorization. Every JSON value is printed through render, so a value that
 * cannot be dumped still yields a log line. read_installer_source parses installer-source.json
 * from the executable's folder and answers null when anything along the way is absent or
 * malformed.
 */
#include "commands/app.h"

#include <algorithm>
#include <cctype>

#include "helpers/atomic_file.h"
#include "helpers/logging.h"

namespace quorvel::commands::app {
namespace {

namespace logging = helpers::logging;

// Stands in for a masked value: either the whole value, or only the token after an Authorization
// scheme.
constexpr std::string_view kPresent = "<present>";
// Below this length the shown ends of a token would cover most of it.
constexpr std::size_t kShortestPartlyShownToken = 24;

// Header names are compared without regard to case. Each byte goes through unsigned char because
// std::tolower is undefined for negative char values.
std::string lower_case(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
  return result;
}

// Keeps the scheme, the first ten token characters and the last four. With "Bearer " and a
// 30-character token, the result is "Bearer " plus its first 10, "..." and its last 4. With a
// 20-character token it is "Bearer <present>". A non-string value, or one with no space, becomes
// just "<present>".
Json mask_authorization(const Json& value) {
  if (!value.is_string()) return kPresent;
  const auto text = value.get<std::string>();
  const auto blank = text.find(' ');
  if (blank == std::string::npos) return kPresent;
  const std::string scheme = text.substr(0, blank);
  // Everything after the first space counts as the token, including any further spaces.
  const std::string token = text.substr(blank + 1);
  if (token.size() < kShortestPartlyShownToken) return scheme + " " + std::string(kPresent);
  return scheme + " " + token.substr(0, 10) + "..." + token.substr(token.size() - 4);
}

Json mask_header(std::string_view name, const Json& value) {
  const std::string key = lower_case(name);
  if (key == "authorization" || key == "proxy-authorization") return mask_authorization(value);
  // A cookie has no scheme to keep, so it is replaced whole.
  if (key == "cookie" || key == "set-cookie") return kPresent;
  return value;
}

// Renders JSON with two-space indentation, or `fallback` when it cannot be (invalid UTF-8).
std::string render(const Json& value, std::string_view fallback) {
  // nlohmann's dump throws a type error on a string that is not valid UTF-8. Catching it keeps the
  // log line instead of ending the command with an exception.
  try {
    return value.dump(2);
  } catch (const Json::exception&) {
    return std::string(fallback);
  }
}

}  // namespace

Json mask_sensitive_headers(const Json& headers) {
  if (headers.is_object()) {
    Json masked = Json::object();
    for (const auto& [name, value] : headers.items()) masked[name] = mask_header(name, value);
    return masked;
  }
  if (headers.is_array()) {
    Json masked = Json::array();
    for (const Json& entry : headers) {
      // Only an entry shaped exactly [string, value] is masked. Anything else, such as a
      // three-element list or a non-string name, is copied as it is.
      if (entry.is_array() && entry.size() == 2 && entry[0].is_string()) {
        masked.push_back(Json::array({entry[0], mask_header(entry[0].get<std::string>(), entry[1])}));
      } else {
        masked.push_back(entry);
      }
    }
    return masked;
  }
  // Strings, nulls and other scalars come back unchanged.
  return headers;
}

void debug_api_request(const std::string& method, const std::string& url, const Json& headers, const Json& body) {
  // This check comes first, so masking and dumping are skipped entirely when Info lines would be
  // dropped.
  if (!logging::enabled(logging::Level::Info)) return;
  logging::info(logging::kAppTarget, "[api-request] " + method + " " + url);
  logging::info(logging::kAppTarget, "[api-request] headers=" + render(mask_sensitive_headers(headers), "{}"));
  logging::info(logging::kAppTarget, "[api-request] body=" + render(body, "null"));
}

void debug_frontend_event(const std::string& scope, const std::string& event, const Json& payload) {
  if (!logging::enabled(logging::Level::Info)) return;
  logging::info(logging::kAppTarget, "[frontend-debug] " + scope + ":" + event);
  logging::info(logging::kAppTarget, "[frontend-debug] payload=" + render(payload, "null"));
}

Json read_installer_source(const std::optional<std::filesystem::path>& executable_dir) {
  if (!executable_dir) return nullptr;
  const auto text = helpers::read_text_file(*executable_dir / "installer-source.json");
  if (!text) return nullptr;
  // Parsing runs without exceptions, so malformed text yields a discarded value, which becomes
  // null below, instead of a throw.
  Json parsed = Json::parse(text.value(), nullptr, /*allow_exceptions=*/false);
  return parsed.is_discarded() ? Json(nullptr) : parsed;
}

void register_commands(CommandDispatcher& dispatcher) {
  struct ApiRequest {
    std::string method, url;
    Json headers, body;
  };
  dispatcher.add<ApiRequest>(
      "debug_api_request", CommandKind::Sync,
      [](const Arguments& arguments) -> Result<ApiRequest> {
        // Arguments are read in order and the first failure is returned, so a call missing both
        // method and url reports method. headers and body must be present but may be null.
        auto method = arguments.text("method");
        if (!method) return method.take_error();
        auto url = arguments.text("url");
        if (!url) return url.take_error();
        auto headers = arguments.value("headers");
        if (!headers) return headers.take_error();
        auto body = arguments.value("body");
        if (!body) return body.take_error();
        return ApiRequest{method.value(), url.value(), headers.value(), body.value()};
      },
      [](const CommandContext&, ApiRequest request) -> Result<Json> {
        debug_api_request(request.method, request.url, request.headers, request.body);
        // The command only logs, so its answer is always null.
        return Json(nullptr);
      });

  struct FrontendEvent {
    std::string scope, event;
    Json payload;
  };
  dispatcher.add<FrontendEvent>(
      "debug_frontend_event", CommandKind::Sync,
      [](const Arguments& arguments) -> Result<FrontendEvent> {
        auto scope = arguments.text("scope");
        if (!scope) return scope.take_error();
        auto event = arguments.text("event");
        if (!event) return event.take_error();
        auto payload = arguments.value("payload");
        if (!payload) return payload.take_error();
        return FrontendEvent{scope.value(), event.value(), payload.value()};
      },
      [](const CommandContext&, FrontendEvent request) -> Result<Json> {
        debug_frontend_event(request.scope, request.event, request.payload);
        return Json(nullptr);
      });

  dispatcher.add("read_installer_source", CommandKind::Sync, [](const CommandContext& context) -> Result<Json> {
    return read_installer_source(context.app.executable_dir());
  });
}

}  // namespace quorvel::commands::app
