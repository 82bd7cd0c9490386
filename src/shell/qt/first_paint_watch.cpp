#include "shell/qt/first_paint_watch.h"

#include <QTimer>
#include <QWebEngineScript>

namespace quorvel::shell::qt {
namespace {

// How often the page is asked; each question is one small script in the page's own world.
constexpr int kAskIntervalMilliseconds = 40;

}  // namespace

FirstPaintWatch::FirstPaintWatch(QWebEnginePage* page, std::function<void()> painted, int limit_ms, QObject* parent)
    : QObject(parent), m_page(page), m_painted(std::move(painted)) {
  QTimer::singleShot(limit_ms, this, [this] { finish(); });
  ask();
}

void FirstPaintWatch::ask() {
  if (m_finished || m_page.isNull()) return;
  // A page that has not started (or its empty first document) has no paint entries yet.
  m_page->runJavaScript(
      QStringLiteral("performance.getEntriesByName('first-contentful-paint').length > 0"),
      QWebEngineScript::ApplicationWorld, [this](const QVariant& result) {
        if (result.toBool()) {
          finish();
        } else {
          QTimer::singleShot(kAskIntervalMilliseconds, this, [this] { ask(); });
        }
      });
}

void FirstPaintWatch::finish() {
  if (m_finished) return;
  m_finished = true;
  // The watch stays with its page (answers still under way may come back to it) and only stops asking.
  const auto painted = std::move(m_painted);
  if (painted) painted();
}

}  // namespace quorvel::shell::qt
