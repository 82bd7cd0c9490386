// One frameless 1200 x 800 web view on a persistent profile, showing a page that runs one script:
// the least a Qt WebEngine program can do to put a first screen up. The bench starts it beside the
// app and compares start-up time and memory.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// The script marks the first frame painted after the document was parsed, so the bench can read
// the moment the same way it reads it in the app (paint timing plus this mark).
constexpr char kPage[] = R"(<!doctype html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>reference</title></head>
<body style="margin:0;background:#f7f8fa;font-family:sans-serif">
<h1 style="margin:24px">参考窗口</h1>
<script>
requestAnimationFrame(() => setTimeout(() => {
  window.__referenceFirstFrameAt = performance.timeOrigin + performance.now();
}));
</script>
</body></html>)";

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quorvel-reference-webengine"));

  // Local storage needs an absolute storage path, as in the app.
  const QString storage =
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).absoluteFilePath("webengine");
  QDir().mkpath(storage);
  QWebEngineProfile profile(QStringLiteral("reference"));
  profile.setPersistentStoragePath(storage);

  QWebEngineView view;
  auto* page = new QWebEnginePage(&profile, &view);
  view.setPage(page);
  view.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  view.setFixedSize(1200, 800);
  page->setHtml(QString::fromUtf8(kPage), QUrl(QStringLiteral("https://reference.invalid/")));
  view.show();
  // The view, and the page it owns, go before the profile they live on (reverse order of declaration).
  return QApplication::exec();
}
