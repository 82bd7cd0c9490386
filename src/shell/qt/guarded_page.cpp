#include "shell/qt/guarded_page.h"

#include <QDesktopServices>

namespace quorvel::shell::qt {

namespace {

QString origin_of(const QUrl& url) {
  return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
      .toString(QUrl::StripTrailingSlash);
}

// A page that exists only to learn where a new window was meant to go.
class ExternalLinkPage : public QWebEnginePage {
 public:
  explicit ExternalLinkPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    open_externally(url);
    deleteLater();
    return false;
  }
};

}  // namespace

void open_externally(const QUrl& url) {
  const QString scheme = url.scheme();
  if (scheme == "http" || scheme == "https" || scheme == "mailto") QDesktopServices::openUrl(url);
}

GuardedPage::GuardedPage(QWebEngineProfile* profile, QString page_origin, QObject* parent)
    : QWebEnginePage(profile, parent), m_page_origin(std::move(page_origin)) {}

bool GuardedPage::is_app_url(const QUrl& url) const { return origin_of(url) == m_page_origin; }

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  // Frames inside a page (an authorisation page, say) may go where they like; they never reach
  // the bridge, which answers the main frame of our own pages only.
  if (!is_main_frame || is_app_url(url)) return QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
  open_externally(url);
  return false;
}

QWebEnginePage* GuardedPage::createWindow(WebWindowType) { return new ExternalLinkPage(profile(), this); }

}  // namespace quorvel::shell::qt
