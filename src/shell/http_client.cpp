/*
 * Reads a response body by calling read_chunk until no chunk comes back. When on_chunk is set, it
 * gets each chunk and the total length so far. The first failed read fails the whole body.
 */
#include "shell/http_client.h"

namespace quorvel::shell {

Result<std::string> read_whole_body(HttpClient& client, uint64_t id,
                                    const std::function<void(const std::string& chunk, std::size_t total)>& on_chunk) {
  std::string body;
  for (;;) {
    auto chunk = client.read_chunk(id);
    if (!chunk) return chunk.take_error();
    if (!chunk.value()) return body;
    body += *chunk.value();
    if (on_chunk) on_chunk(*chunk.value(), body.size());
  }
}

}  // namespace quorvel::shell
