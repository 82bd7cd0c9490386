#pragma once

#include "commands/dispatcher.h"
#include "commands/updater/manifest_checker.h"

namespace quorvel::commands::updater {

// The updater facility for the pages:
//   "updater:check"                -> {version, currentVersion, date, body, target} or null
//   "updater:download_and_install" {version} -> null once the verified package is installed;
//       progress goes to the calling window as "updater://download-progress"
//       {chunkLength, downloaded, contentLength (null when unknown)}.
//   "updater:download" {version}   -> null once the package is downloaded (with the same progress)
//       and verified; it is kept in memory, one package at a time, until
//   "updater:install" {version}    -> null once that kept package is installed, or
//   "updater:close" {version}      -> null; the kept package is dropped.
// A package is installed only when its minisign signature verifies against the configured public
// key and its trusted comment names the version; nothing is unpacked before that.
void register_facility_commands(CommandDispatcher& dispatcher, UpdaterSettings settings);

inline constexpr const char* kDownloadProgressEvent = "updater://download-progress";

}  // namespace quorvel::commands::updater
