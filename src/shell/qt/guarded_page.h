#pragma once

#include <QString>
#include <QWebEnginePage>

namespace quorvel::shell::qt {

// A page that never leaves the application: navigation of the main frame to any other origin,
// and every request for a new window, opens in the system browser instead.
class GuardedPage : public QWebEnginePage {
  Q_OBJECT

 public:
  GuardedPage(QWebEngineProfile* profile, QString page_origin, QObject* parent);

  // True when `url` belongs to the application's own pages.
  bool is_app_url(const QUrl& url) const;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  QString m_page_origin;
};

// Opens http, https and mailto addresses in the system's handler; ignores anything else.
void open_externally(const QUrl& url);

}  // namespace quorvel::shell::qt
