#pragma once

#include <QWebEngineUrlSchemeHandler>

#include <string>

namespace quorvel::shell::qt {

// Declares the application scheme to the web engine; must run before the application object exists.
void register_app_scheme();

// Serves the page assets embedded under the ":/page" resource folder on app://localhost/.
// Every HTML document carries `content_security_policy` as its first element in the head (this
// version of the engine lets a scheme handler set no response headers).
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  explicit AppSchemeHandler(std::string content_security_policy, QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  QByteArray m_policy_element;
};

}  // namespace quorvel::shell::qt
