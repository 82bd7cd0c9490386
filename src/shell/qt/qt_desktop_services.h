#pragma once

#include "shell/desktop.h"

namespace quorvel::shell::qt {

// The directory chooser as a Qt file dialog, run on the main thread while the caller waits.
class QtDialogs : public Dialogs {
 public:
  Result<std::optional<std::filesystem::path>> choose_directory(const DirectoryDialogOptions& options) override;
};

// URLs and folders handed to the desktop's handlers (xdg-open on Linux).
class QtOpener : public Opener {
 public:
  Result<void> open_url(const std::string& url) override;
  Result<void> reveal_item_in_dir(const std::filesystem::path& path) override;
};

}  // namespace quorvel::shell::qt
