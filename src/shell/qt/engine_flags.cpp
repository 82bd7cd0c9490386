#include "shell/qt/engine_flags.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace quorvel::shell::qt {
namespace {

// Every window shows a page of the app's own origin: one renderer process serves them all instead
// of one per window, which saves the memory of a renderer per window. It also makes a local
// storage change of one window visible to the others at once.
constexpr char kAppFlags[] = "--process-per-site";

}  // namespace

void add_engine_flags() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
  // A restart runs in this process's environment, which has them already.
  if (flags.split(' ').contains(QByteArray(kAppFlags))) return;
  if (!flags.isEmpty()) flags += ' ';
  flags += kAppFlags;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace quorvel::shell::qt
