#include "shell/qt/qt_http_client.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "shell/qt/main_thread.h"

namespace quorvel::shell::qt {

// One request and what has arrived of its answer, shared by the main thread and the reader.
struct QtHttpClient::Exchange {
  uint64_t id = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<HttpResponseHead> head;
  std::deque<std::string> chunks;
  bool finished = false;
  // Set by the main thread when the reply has finished, before its last head check.
  bool finished_reading = false;
  std::optional<std::string> error;
  QPointer<QNetworkReply> reply;  // main thread only
};

namespace {

std::string error_text(QNetworkReply* reply, const QUrl& url) {
  return "error sending request for url (" + url.toString().toStdString() + "): " + reply->errorString().toStdString();
}

// Network, proxy and protocol failures end an exchange; content and server errors (404, 500, ...)
// are HTTP answers the page reads like any other.
bool is_transport_failure(QNetworkReply::NetworkError error) {
  return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
         (error >= QNetworkReply::ProtocolUnknownError && error < QNetworkReply::InternalServerError);
}

// The answer in hand sends the request on; its redirect is being checked or followed.
bool is_redirecting(QNetworkReply* reply) {
  switch (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
      return true;
    default:
      return false;
  }
}

HttpResponseHead head_of(QNetworkReply* reply, uint64_t id) {
  HttpResponseHead head;
  head.id = id;
  head.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  head.status_text = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().toStdString();
  head.url = reply->url().toString().toStdString();
  for (const auto& [name, value] : reply->rawHeaderPairs()) {
    head.headers.emplace_back(name.toLower().toStdString(), value.toStdString());
  }
  return head;
}

}  // namespace

QtHttpClient::QtHttpClient() : m_manager(std::make_unique<QNetworkAccessManager>()) {
  // Redirects are followed only to the same or a safer scheme.
  m_manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QtHttpClient::~QtHttpClient() = default;

std::shared_ptr<QtHttpClient::Exchange> QtHttpClient::find(uint64_t id) {
  std::lock_guard lock(m_mutex);
  const auto found = m_exchanges.find(id);
  return found == m_exchanges.end() ? nullptr : found->second;
}

void QtHttpClient::forget(uint64_t id) {
  std::lock_guard lock(m_mutex);
  m_exchanges.erase(id);
}

void QtHttpClient::start_on_main_thread(const std::shared_ptr<Exchange>& exchange, const HttpRequest& request) {
  const QUrl url(QString::fromStdString(request.url));
  QNetworkRequest network_request(url);
  for (const auto& [name, value] : request.headers) {
    network_request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
  }
  if (request.timeout_milliseconds > 0) network_request.setTransferTimeout(static_cast<int>(request.timeout_milliseconds));
  const QByteArray body = request.body ? QByteArray::fromStdString(*request.body) : QByteArray();
  if (request.check_redirect) {
    network_request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
  }
  QNetworkReply* reply = m_manager->sendCustomRequest(network_request, QByteArray::fromStdString(request.method), body);
  exchange->reply = reply;

  if (request.check_redirect) {
    // Every hop is checked against the address it comes from; a refused one ends the exchange
    // with the refusal as its error.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [exchange, reply, check = request.check_redirect](const QUrl& to) {
      const QUrl from = reply->url();
      const auto allowed = check(from.toString().toStdString(), from.resolved(to).toString().toStdString());
      if (allowed) {
        Q_EMIT reply->redirectAllowed();
        return;
      }
      {
        std::lock_guard lock(exchange->mutex);
        exchange->error = allowed.error();
      }
      reply->abort();
    });
  }

  // While redirects are checked hop by hop, a redirecting answer is no answer yet: the head is the
  // one the last hop gives (or there is none when a hop is refused).
  const bool checks_redirects = static_cast<bool>(request.check_redirect);
  const auto publish_head = [exchange, reply, checks_redirects] {
    std::lock_guard lock(exchange->mutex);
    // A refused hop or a cancel has already decided the outcome.
    if (exchange->head || exchange->error || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
      return;
    }
    if (checks_redirects && !exchange->finished_reading && is_redirecting(reply)) return;
    exchange->head = head_of(reply, exchange->id);
    exchange->changed.notify_all();
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, publish_head);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [exchange, reply, publish_head, checks_redirects] {
    publish_head();
    QByteArray data = reply->readAll();
    // The body of a redirecting answer is not part of the answer the caller reads.
    if (checks_redirects && is_redirecting(reply)) return;
    std::lock_guard lock(exchange->mutex);
    exchange->chunks.push_back(data.toStdString());
    exchange->changed.notify_all();
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [exchange, reply, url, publish_head] {
    {
      std::lock_guard lock(exchange->mutex);
      exchange->finished_reading = true;
    }
    publish_head();
    std::lock_guard lock(exchange->mutex);
    if (const QByteArray rest = reply->readAll(); !rest.isEmpty()) exchange->chunks.push_back(rest.toStdString());
    if (!exchange->error && (is_transport_failure(reply->error()) || (!exchange->head && reply->error()))) {
      exchange->error = error_text(reply, url);
    }
    exchange->finished = true;
    exchange->changed.notify_all();
    reply->deleteLater();
  });
}

Result<HttpResponseHead> QtHttpClient::send(const HttpRequest& request) {
  const QUrl url(QString::fromStdString(request.url));
  if (!url.isValid() || url.isRelative()) return fail("invalid url: " + request.url);

  auto exchange = std::make_shared<Exchange>();
  {
    std::lock_guard lock(m_mutex);
    if (m_ending_reason) return fail(*m_ending_reason);
    exchange->id = m_next_id++;
    m_exchanges.emplace(exchange->id, exchange);
  }
  QMetaObject::invokeMethod(
      m_manager.get(), [this, exchange, request] { start_on_main_thread(exchange, request); }, Qt::QueuedConnection);

  std::unique_lock lock(exchange->mutex);
  exchange->changed.wait(lock, [&] { return exchange->head || exchange->error || exchange->finished; });
  if (exchange->head) return *exchange->head;
  const std::string failure = exchange->error.value_or("error sending request for url (" + request.url + ")");
  lock.unlock();
  forget(exchange->id);
  return fail(failure);
}

Result<std::optional<std::string>> QtHttpClient::read_chunk(uint64_t id) {
  const auto exchange = find(id);
  if (!exchange) return fail("unknown request id " + std::to_string(id));
  std::unique_lock lock(exchange->mutex);
  exchange->changed.wait(lock, [&] { return !exchange->chunks.empty() || exchange->finished; });
  if (!exchange->chunks.empty()) {
    std::string chunk = std::move(exchange->chunks.front());
    exchange->chunks.pop_front();
    return std::optional<std::string>(std::move(chunk));
  }
  const auto error = exchange->error;
  lock.unlock();
  forget(id);
  if (error) return fail(*error);
  return std::optional<std::string>();
}

void QtHttpClient::cancel_all(const std::string& reason) {
  std::map<uint64_t, std::shared_ptr<Exchange>> outstanding;
  {
    std::lock_guard lock(m_mutex);
    m_ending_reason = reason;
    outstanding.swap(m_exchanges);
  }
  for (const auto& [id, exchange] : outstanding) {
    std::lock_guard lock(exchange->mutex);
    exchange->error = reason;
    exchange->chunks.clear();
    exchange->finished = true;
    exchange->changed.notify_all();
  }
  // The replies belong to the main thread; when this runs elsewhere they go with the manager.
  if (!on_main_thread()) return;
  for (const auto& [id, exchange] : outstanding) {
    if (exchange->reply) exchange->reply->abort();
  }
}

Result<void> QtHttpClient::cancel(uint64_t id) {
  const auto exchange = find(id);
  if (!exchange) return {};
  {
    std::lock_guard lock(exchange->mutex);
    exchange->error = "request " + std::to_string(id) + " was cancelled";
    exchange->chunks.clear();
  }
  QMetaObject::invokeMethod(
      m_manager.get(),
      [exchange] {
        if (exchange->reply) exchange->reply->abort();
        std::lock_guard lock(exchange->mutex);
        exchange->finished = true;
        exchange->changed.notify_all();
      },
      Qt::QueuedConnection);
  return {};
}

}  // namespace quorvel::shell::qt
