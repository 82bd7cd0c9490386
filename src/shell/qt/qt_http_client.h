#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/http_client.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel::shell::qt {

// HttpClient on QNetworkAccessManager. The manager and its replies live on the main thread; the
// callers (async commands) wait on a condition variable for the head and for each chunk.
class QtHttpClient : public HttpClient {
 public:
  QtHttpClient();
  ~QtHttpClient() override;

  Result<HttpResponseHead> send(const HttpRequest& request) override;
  Result<std::optional<std::string>> read_chunk(uint64_t id) override;
  Result<void> cancel(uint64_t id) override;
  void cancel_all(const std::string& reason) override;

 private:
  struct Exchange;

  std::shared_ptr<Exchange> find(uint64_t id);
  void start_on_main_thread(const std::shared_ptr<Exchange>& exchange, const HttpRequest& request);
  void forget(uint64_t id);

  std::unique_ptr<QNetworkAccessManager> m_manager;
  std::mutex m_mutex;
  uint64_t m_next_id = 1;
  // Set once the application ends: later requests fail at once (guarded by m_mutex).
  std::optional<std::string> m_ending_reason;
  std::map<uint64_t, std::shared_ptr<Exchange>> m_exchanges;
};

}  // namespace quorvel::shell::qt
