#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <optional>
#include <type_traits>
#include <utility>

namespace quorvel::shell::qt {

bool on_main_thread();

// Runs `work` on the main thread and waits for its answer. Window operations requested by the
// scheduler threads or the async runner come through here. The caller must hold no lock the main
// thread could wait for.
template <class Work>
auto call_on_main_thread(Work&& work) -> std::invoke_result_t<Work> {
  using Answer = std::invoke_result_t<Work>;
  if (on_main_thread()) return work();
  if constexpr (std::is_void_v<Answer>) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<Work>(work), Qt::BlockingQueuedConnection);
  } else {
    std::optional<Answer> answer;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&answer, &work] { answer.emplace(work()); }, Qt::BlockingQueuedConnection);
    return std::move(*answer);
  }
}

}  // namespace quorvel::shell::qt
