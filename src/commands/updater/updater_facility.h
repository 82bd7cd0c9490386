#pragma once

#include "commands/dispatcher.h"
#include "commands/updater/manifest_checker.h"

namespace quorvel::commands::updater {

// The updater facility for the pages:
//   "updater:check"                -> {version, currentVersion, date, body, target} or null
//   "updater:download_and_install" {version} -> null once the verified package is installed;
//       progress goes to the calling window as "updater://download-progress"
//       {chunkLength, downloaded, contentLength (null when unknown)}.
//   "updater:download" {version}   -> null once the package is downloaded (with the same progress),
//       verified and unpacked beside the installed versions; one such update is kept, until
//   "updater:install" {version}    -> null once that update is made the current version, or
//   "updater:close" {version}      -> null; the unpacked update is removed.
// A package is installed only when its minisign signature verifies against the configured public
// key and its trusted comment names the version; nothing is unpacked before that.
void register_facility_commands(CommandDispatcher& dispatcher, UpdaterSettings settings);

inline constexpr const char* kDownloadProgressEvent = "updater://download-progress";

}  // namespace quorvel::commands::updater
