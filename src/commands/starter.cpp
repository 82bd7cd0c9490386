/*
 * Turns start at login on once, on the first start after installation. init_autostart looks for a
 * marker file in the local data directory. When the marker is absent, it asks the shell's
 * autostart service to enable itself and then writes the marker, so later starts skip the step.
 */
#include "commands/starter.h"

#include "helpers/atomic_file.h"
#include "helpers/logging.h"

namespace quorvel::commands::starter {
namespace {

namespace fs = std::filesystem;
namespace logging = helpers::logging;

Result<fs::path> init_marker_path(shell::App& app) {
  const auto data = app.local_data_dir();
  if (!data) return data.take_error();
  std::error_code error;
  fs::create_directories(data.value(), error);
  if (error) return fail("failed to create " + data.value().string() + ": " + error.message());
  return data.value() / kInitMarkerFileName;
}

Result<void> enable_autostart(shell::App& app) {
  shell::Autostart* autostart = app.autostart();
  // A shell without an autostart service gives an error, which init_autostart only logs.
  if (autostart == nullptr) return fail("start at login is not available on this platform");
  return autostart->enable();
}

}  // namespace

void init_autostart(shell::App& app) {
  const auto marker = init_marker_path(app);
  if (!marker) {
    logging::error(logging::kStarterTarget, "[autostart] failed to resolve init marker path: " + marker.error());
    return;
  }
  std::error_code error;
  // A failure to check reads as a missing marker, so the first-install step runs.
  if (fs::exists(marker.value(), error)) {
    logging::info(logging::kStarterTarget, "[autostart] init marker exists, skipping first-install autostart");
    return;
  }
  logging::info(logging::kStarterTarget, "[autostart] first install detected, enabling autostart by default");
  if (const auto enabled = enable_autostart(app); !enabled) {
    logging::error(logging::kStarterTarget, "[autostart] first-install enable failed: " + enabled.error());
  }
  if (const auto written = helpers::write_file_atomically(marker.value(), "1"); !written) {
    logging::error(logging::kStarterTarget, "[autostart] failed to create init marker: " + written.error());
  }
}

}  // namespace quorvel::commands::starter
