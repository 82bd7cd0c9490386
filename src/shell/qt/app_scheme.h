#pragma once

#include <QWebEngineUrlSchemeHandler>

namespace quorvel::shell::qt {

// Declares the application scheme to the web engine; must run before the application object exists.
void register_app_scheme();

// Serves the page assets embedded under the ":/page" resource folder on app://localhost/.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

}  // namespace quorvel::shell::qt
