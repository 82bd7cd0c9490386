#include "shell/qt/main_thread.h"

namespace quorvel::shell::qt {

bool on_main_thread() {
  const auto* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

}  // namespace quorvel::shell::qt
