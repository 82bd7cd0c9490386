#include "shell/qt/engine_flags.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <filesystem>
#include <string>
#include <system_error>

namespace quorvel::shell::qt {
namespace {

// Every window shows a page of the app's own origin: one renderer process serves them all instead
// of one per window, which saves the memory of a renderer per window. It also makes a local
// storage change of one window visible to the others at once.
constexpr char kAppFlags[] = "--process-per-site";

// Whether the machine has a GPU that OpenGL can render on (a DRM render node).
bool has_gpu_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// Without a GPU, OpenGL itself runs on the processor (Mesa's software rasteriser), and setting it
// up for every window costs more than it brings: about 75 MiB with the three windows open and a
// third of a second before the first screen. Qt Quick's software scene graph then shows the web
// engine's frames directly. A backend the environment names is kept.
void choose_scene_graph_backend() {
#ifdef Q_OS_LINUX
  if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) return;
  if (!has_gpu_render_node()) qputenv("QT_QUICK_BACKEND", "software");
#endif
}

}  // namespace

void add_engine_flags() {
  choose_scene_graph_backend();
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
  // A restart runs in this process's environment, which has them already.
  if (flags.split(' ').contains(QByteArray(kAppFlags))) return;
  if (!flags.isEmpty()) flags += ' ';
  flags += kAppFlags;
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace quorvel::shell::qt
