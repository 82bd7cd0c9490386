#pragma once

#include <QObject>
#include <QPointer>
#include <QWebEnginePage>

#include <functional>

namespace quorvel::shell::qt {

// Calls `painted` once, on the main thread, when `page` has painted its first content, or when
// `limit_ms` have passed without it (a hidden window may never paint). Set-up the first screen
// does not need waits for it, so that it does not compete with the first screen for the main
// thread, which also serves the page's files. Give it the page as parent: answers to its questions
// may arrive until the page goes.
class FirstPaintWatch : public QObject {
 public:
  FirstPaintWatch(QWebEnginePage* page, std::function<void()> painted, int limit_ms, QObject* parent);

 private:
  void ask();
  void finish();

  QPointer<QWebEnginePage> m_page;
  std::function<void()> m_painted;
  bool m_finished = false;
};

}  // namespace quorvel::shell::qt
