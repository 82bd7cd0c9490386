/*
 * Asks the platform to keep a window out of the task bar and, when it refuses, logs the refusal
 * only the first time for each window label.
 */
#include "commands/window/taskbar.h"

#include <mutex>
#include <set>

#include "helpers/logging.h"

namespace quorvel::commands::window {

void skip_taskbar_best_effort(shell::Window& window, std::string_view log_target, std::string_view area_tag) {
  const auto skipped = window.set_skip_taskbar(true);
  if (skipped) return;
  // Every placement asks again; one record says all there is to say.
  static std::mutex mutex;
  // These statics are shared by all callers and threads for the life of the process, so they are
  // only touched under `mutex`.
  static std::set<std::string, std::less<>> logged_labels;
  {
    std::lock_guard lock(mutex);
    // insert reports false for a label already recorded, so a repeat refusal returns silently; the
    // lock ends before the log call.
    if (!logged_labels.insert(window.label()).second) return;
  }
  helpers::logging::warn(log_target, std::string(area_tag) + " skip taskbar unavailable for " + window.label() +
                                         ", placing the window anyway: " + skipped.error());
}

}  // namespace quorvel::commands::window
