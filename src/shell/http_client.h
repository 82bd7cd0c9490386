#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "helpers/result.h"

namespace quorvel::shell {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Asked before a redirect is followed, with the address of the hop that redirects and the address
// it points to; an error refuses the hop, and the request fails with that text.
using RedirectCheck = std::function<Result<void>(const std::string& from, const std::string& to)>;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::optional<std::string> body;
  uint32_t timeout_milliseconds = 0;  // 0: no timeout
  // Without a check, redirects are followed only to the same or a safer scheme.
  RedirectCheck check_redirect;
};

// The response as soon as its status and headers are known; the body follows in chunks.
struct HttpResponseHead {
  uint64_t id = 0;
  int status = 0;
  std::string status_text;
  std::string url;  // after redirects
  HttpHeaders headers;
};

// Requests that leave from the native side. Every call may block its (non-main) thread while the
// network answers; implementations must never block the main thread.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Sends the request and waits for the response head.
  virtual Result<HttpResponseHead> send(const HttpRequest& request) = 0;
  // The next piece of the body, or nothing once the body has ended. Waits for data.
  virtual Result<std::optional<std::string>> read_chunk(uint64_t id) = 0;
  // Aborts the request or its body; reading it afterwards fails. Unknown ids succeed.
  virtual Result<void> cancel(uint64_t id) = 0;
  // Fails every outstanding request with `reason`, waking whoever waits on one, and every later
  // one at once: the application is ending and nothing may wait for an answer that needs its loop.
  virtual void cancel_all(const std::string& reason) = 0;
};

// Reads the rest of a body; `on_chunk` sees each piece and the total read so far as it arrives.
Result<std::string> read_whole_body(HttpClient& client, uint64_t id,
                                    const std::function<void(const std::string& chunk, std::size_t total)>& on_chunk = {});

}  // namespace quorvel::shell
