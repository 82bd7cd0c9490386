#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <optional>
#include <type_traits>
#include <utility>

#include "helpers/result.h"

namespace quorvel::shell::qt {

bool on_main_thread();

// Once the event loop has ended and its last work has been answered, calls to the main thread
// fail at once instead of waiting for a loop that will not run again.
void refuse_main_thread_calls();
bool main_thread_calls_refused();

// Runs `work` on the main thread and waits for its answer. Window operations requested by the
// scheduler threads or the async runner come through here. The caller must hold no lock the main
// thread could wait for.
template <class Work>
auto call_on_main_thread(Work&& work) -> std::invoke_result_t<Work> {
  using Answer = std::invoke_result_t<Work>;
  if (on_main_thread()) return work();
  if (main_thread_calls_refused()) {
    if constexpr (std::is_void_v<Answer>) {
      return;
    } else if constexpr (std::is_constructible_v<Answer, Error>) {
      return Answer(fail("the application has ended"));
    } else {
      return Answer{};
    }
  }
  if constexpr (std::is_void_v<Answer>) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(application, std::forward<Work>(work), Qt::BlockingQueuedConnection);
    }
  } else {
    std::optional<Answer> answer;
    if (QCoreApplication* application = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          application, [&answer, &work] { answer.emplace(work()); }, Qt::BlockingQueuedConnection);
    }
    if (answer) return std::move(*answer);
    // The application is gone (a worker thread woke while the process was ending): the call was
    // dropped, so answer a failure or an empty value instead of reading an answer never given.
    if constexpr (std::is_constructible_v<Answer, Error>) {
      return Answer(fail("the application has ended"));
    } else {
      return Answer{};
    }
  }
}

}  // namespace quorvel::shell::qt
