/*
 * Keeps a process-wide flag that is set once the loop ends, and tells whether the caller runs on
 * the application object's thread.
 */
#include "shell/qt/main_thread.h"

#include <atomic>

namespace quorvel::shell::qt {
namespace {

std::atomic<bool> refused = false;

}  // namespace

void refuse_main_thread_calls() { refused = true; }

bool main_thread_calls_refused() { return refused; }

bool on_main_thread() {
  const auto* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace quorvel::shell::qt
