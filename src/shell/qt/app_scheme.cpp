/*
 * Serves the application's embedded page files under the app scheme. Registration declares the
 * scheme as secure, host-based and CORS-enabled before the application object exists. The handler
 * answers each GET for localhost by reading a file under the :/page resource folder, putting the
 * prepared Content-Security-Policy meta element into HTML, and replying with a MIME type chosen
 * from the extension.
 */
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

AppSchemeHandler::AppSchemeHandler(std::string content_security_policy, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent) {
  // An empty policy leaves the element empty, and requestStarted then serves HTML unchanged.
  if (content_security_policy.empty()) return;
  // The policy is built from checked origins and fixed words; it holds no double quote.
  m_policy_element = "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
                     QByteArray::fromStdString(content_security_policy) + "\">";
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != "localhost" || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // cleanPath folds dot segments (/a/../b.html becomes /b.html); any path that still holds ..
  // afterwards is refused below.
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
  QByteArray contents = file.readAll();
  if (path.endsWith(".html") && !m_policy_element.isEmpty()) {
    // Before anything else in the head, so that it covers every script and style that follows.
    const qsizetype head = contents.indexOf("<head>");
    // An HTML file without a literal <head> tag is refused rather than served without its policy.
    if (head < 0) {
      job->fail(QWebEngineUrlRequestJob::RequestFailed);
      return;
    }
    // 6 is the length of "<head>", so the element lands right after the opening tag.
    contents.insert(head + 6, m_policy_element);
  }
  // The buffer is parented to the job, so it lives as long as the job that reads from it.
  auto* body = new QBuffer(job);
  body->setData(contents);
  body->open(QIODevice::ReadOnly);
  job->reply(mime_type_for(path), body);
}

}  // namespace quorvel::shell::qt
