#include "shell/qt/app_scheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "config/app_config.h"

namespace quorvel::shell::qt {
namespace {

QByteArray mime_type_for(const QString& path) {
  // The common page types are fixed here; the MIME database guesses the rest (images, fonts).
  if (path.endsWith(".html")) return "text/html";
  if (path.endsWith(".js") || path.endsWith(".mjs")) return "text/javascript";
  if (path.endsWith(".css")) return "text/css";
  if (path.endsWith(".json")) return "application/json";
  if (path.endsWith(".svg")) return "image/svg+xml";
  return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toUtf8();
}

}  // namespace

void register_app_scheme() {
  QWebEngineUrlScheme scheme(QByteArray(config::kAppScheme.data(), config::kAppScheme.size()));
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != "localhost" || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  QString path = QDir::cleanPath(url.path());
  if (path.isEmpty() || path == "/") path = "/index.html";
  if (!path.startsWith('/') || path.contains("..")) {
    job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    return;
  }
  QFile file(":/page" + path);
  if (!file.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* body = new QBuffer(job);
  body->setData(file.readAll());
  body->open(QIODevice::ReadOnly);
  job->reply(mime_type_for(path), body);
}

}  // namespace quorvel::shell::qt
