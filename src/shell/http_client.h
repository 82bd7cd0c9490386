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

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::optional<std::string> body;
  uint32_t timeout_milliseconds = 0;  // 0: no timeout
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
};

// Reads the rest of a body; `on_chunk` sees each piece and the total read so far as it arrives.
Result<std::string> read_whole_body(HttpClient& client, uint64_t id,
                                    const std::function<void(const std::string& chunk, std::size_t total)>& on_chunk = {});

}  // namespace quorvel::shell
