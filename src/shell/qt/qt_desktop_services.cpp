/*
 * Hands directory choosing and the opening of URLs and folders to the desktop through Qt, running
 * the Qt calls on the main thread. choose_directory is called from another thread: it queues the
 * dialog's creation onto the application's event loop, then blocks on a future that the dialog's
 * finished handler fulfils. The opener calls go through call_on_main_thread and fail when no
 * program opens the target.
 */
#include "shell/qt/qt_desktop_services.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <future>

#include "shell/qt/main_thread.h"

namespace quorvel::shell::qt {
namespace {

QString to_qt(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

Result<void> open_with_desktop(const QUrl& url, const std::string& what) {
  const bool opened = call_on_main_thread([&url] { return QDesktopServices::openUrl(url); });
  if (!opened) return fail("no program could open " + what);
  return {};
}

}  // namespace

Result<std::optional<std::filesystem::path>> QtDialogs::choose_directory(const DirectoryDialogOptions& options) {
  // Waiting here would block the very loop that has to show the dialog, so the promise would never
  // be set.
  if (on_main_thread()) return fail("the directory chooser cannot wait on the main thread");
  // Shared because both the queued lambda and the finished handler keep a copy.
  auto answer = std::make_shared<std::promise<std::optional<std::filesystem::path>>>();
  std::future<std::optional<std::filesystem::path>> chosen = answer->get_future();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [options, answer] {
        auto* dialog = new QFileDialog(nullptr, QString::fromStdString(options.title),
                                       options.start ? to_qt(*options.start) : QString());
        // The dialog has no parent, so it deletes itself once closed.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
          const QStringList files = dialog->selectedFiles();
          // A cancelled dialog or an empty selection is a normal answer, nullopt, not an error.
          if (result == QDialog::Accepted && !files.isEmpty()) {
            answer->set_value(std::filesystem::path(files.front().toStdString()));
          } else {
            answer->set_value(std::nullopt);
          }
        });
        // open() returns at once; the main thread keeps serving the pages while the user chooses.
        dialog->open();
        dialog->raise();
        dialog->activateWindow();
      },
      Qt::QueuedConnection);
  return chosen.get();
}

Result<void> QtOpener::open_url(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  if (!parsed.isValid()) return fail("not a URL: " + url);
  return open_with_desktop(parsed, url);
}

Result<void> QtOpener::reveal_item_in_dir(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return fail("no such file or folder: " + path.string());
  // The folder holding the item; the file managers' "select this item" calls differ too much to
  // rely on.
  const std::filesystem::path folder = std::filesystem::absolute(path, error).parent_path();
  return open_with_desktop(QUrl::fromLocalFile(to_qt(folder)), folder.string());
}

}  // namespace quorvel::shell::qt
