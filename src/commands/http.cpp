/*
 * Carries the pages' HTTP requests to the shell's client, limited to the addresses an HttpScope
 * allows. A request is decoded into a shell::HttpRequest, then checked and sent by send_in_scope,
 * which also makes every redirect pass the same scope. http:fetch then reads the whole body and
 * answers with head and text together. http:fetch_stream answers only the head with its id; the
 * page then pulls raw chunks with http:read_chunk until it gets null, or stops with http:cancel.
 */
#include "commands/http.h"

#include <sodium.h>

#include <limits>

#include "shell/http_client.h"

namespace quorvel::commands::http {
namespace {

// The headers key must be present, and null means no headers. Any entry other than a [string,
// string] pair rejects the whole list.
Result<shell::HttpHeaders> decode_headers(const Arguments& arguments) {
  auto value = arguments.value("headers");
  if (!value) return value.take_error();
  shell::HttpHeaders headers;
  if (value.value().is_null()) return headers;
  if (!value.value().is_array()) return arguments.invalid("headers", "expected a list of [name, value] pairs");
  for (const Json& pair : value.value()) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      return arguments.invalid("headers", "expected a list of [name, value] pairs");
    }
    headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
  }
  return headers;
}

Result<shell::HttpRequest> decode_request(const Arguments& arguments) {
  shell::HttpRequest request;
  auto method = arguments.text("method");
  if (!method) return method.take_error();
  auto url = arguments.text("url");
  if (!url) return url.take_error();
  auto headers = decode_headers(arguments);
  if (!headers) return headers.take_error();
  auto body = arguments.optional_text("body");
  if (!body) return body.take_error();
  auto timeout = arguments.unsigned32("timeout");
  if (!timeout) return timeout.take_error();
  // The first failing argument is the one reported, in the order method, url, headers, body,
  // timeout. A missing or null body is carried as no body.
  return shell::HttpRequest{method.value(), url.value(), std::move(headers).value(), body.value(), timeout.value(), {}};
}

Result<uint64_t> decode_id(const Arguments& arguments) {
  auto id = arguments.value("id");
  if (!id) return id.take_error();
  // Accepts any non-negative integer, such as 7. Values like -1, 1.5 or "7" give "expected a
  // request id".
  if (!id.value().is_number_unsigned() && !(id.value().is_number_integer() && id.value().get<int64_t>() >= 0)) {
    return arguments.invalid("id", "expected a request id");
  }
  return id.value().get<uint64_t>();
}

Json headers_json(const shell::HttpHeaders& headers) {
  Json list = Json::array();
  for (const auto& [name, value] : headers) list.push_back(Json::array({name, value}));
  return list;
}

Json head_json(const shell::HttpResponseHead& head) {
  return Json{{"id", head.id},
              {"status", head.status},
              {"statusText", head.status_text},
              {"url", head.url},
              {"headers", headers_json(head.headers)}};
}

std::string to_base64(const std::string& bytes) {
  // libsodium's encoded length counts a terminating NUL. For 3 bytes that is 4 characters plus 1,
  // so the buffer is 5 and is cut to 4 below.
  std::string text(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.size() - 1);  // the terminating NUL
  return text;
}

// The page receives text; bytes that are not UTF-8 become U+FFFD as a browser's text() does.
std::string as_valid_utf8(const std::string& bytes) {
  // Wraps the bytes in a JSON string and dumps it with the replace handler, which turns each
  // invalid UTF-8 sequence into U+FFFD. Parsing the dump back gives the repaired text.
  return Json::parse(Json(bytes).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

Result<shell::HttpClient*> client_of(const CommandContext& context) {
  shell::HttpClient* client = context.app.http_client();
  if (client == nullptr) return fail("the HTTP client is not available");
  return client;
}

Result<shell::HttpResponseHead> send_in_scope(const CommandContext& context, const facilities::HttpScope& scope,
                                              shell::HttpRequest request) {
  // The scope is checked before the client is looked up, so a refused URL gets the scope's refusal
  // even when no client exists.
  if (!scope.allows(request.url)) return fail(facilities::HttpScope::refusal(request.url));
  auto client = client_of(context);
  if (!client) return client.take_error();
  // An allowed address could otherwise hand the request on to any other one.
  request.check_redirect = [scope](const std::string& from, const std::string& to) -> Result<void> {
    // The scope is captured by value, so this check does not depend on the caller's scope object
    // after sending.
    if (auto refused = scope.redirect_refusal(from, to)) return fail(*refused);
    return {};
  };
  return client.value()->send(request);
}

}  // namespace

void register_commands(CommandDispatcher& dispatcher, facilities::HttpScope scope) {
  dispatcher.add<shell::HttpRequest>(
      "http:fetch", CommandKind::Async, decode_request,
      [scope](const CommandContext& context, shell::HttpRequest request) -> Result<Json> {
        auto head = send_in_scope(context, scope, std::move(request));
        if (!head) return head.take_error();
        // send_in_scope succeeded, so the client exists here. The body is read to its end before
        // the answer is built.
        auto body = shell::read_whole_body(*context.app.http_client(), head.value().id);
        if (!body) return body.take_error();
        Json answer = head_json(head.value());
        // The id is dropped because the body is already consumed and nothing is left to read under
        // it.
        answer.erase("id");
        answer["body"] = as_valid_utf8(body.value());
        return answer;
      });
  dispatcher.require_grant("http:fetch", config::Facility::Http);

  dispatcher.add<shell::HttpRequest>(
      "http:fetch_stream", CommandKind::Async, decode_request,
      [scope](const CommandContext& context, shell::HttpRequest request) -> Result<Json> {
        auto head = send_in_scope(context, scope, std::move(request));
        if (!head) return head.take_error();
        return head_json(head.value());
      });
  dispatcher.require_grant("http:fetch_stream", config::Facility::Http);

  dispatcher.add<uint64_t>("http:read_chunk", CommandKind::Async, decode_id,
                           [](const CommandContext& context, uint64_t id) -> Result<Json> {
                             auto client = client_of(context);
                             if (!client) return client.take_error();
                             auto chunk = client.value()->read_chunk(id);
                             if (!chunk) return chunk.take_error();
                             if (!chunk.value()) return Json(nullptr);
                             // Chunks are raw bytes, so they are sent as base64 instead of text.
                             // When no chunk is left the answer is null, which ends the page's
                             // reading.
                             return Json{{"data", to_base64(*chunk.value())}};
                           });
  dispatcher.require_grant("http:read_chunk", config::Facility::Http);

  dispatcher.add<uint64_t>("http:cancel", CommandKind::Async, decode_id,
                           [](const CommandContext& context, uint64_t id) -> Result<Json> {
                             auto client = client_of(context);
                             if (!client) return client.take_error();
                             // Cancelling answers null, or passes the client's error on unchanged.
                             if (auto cancelled = client.value()->cancel(id); !cancelled) return cancelled.take_error();
                             return Json(nullptr);
                           });
  dispatcher.require_grant("http:cancel", config::Facility::Http);
}

}  // namespace quorvel::commands::http
