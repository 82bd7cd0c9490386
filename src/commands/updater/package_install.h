#pragma once

// Installing a verified update package on Linux. An installed Quorvel lives in one folder:
//   <root>/versions/<version>/quorvel   the program and the files beside it
//   <root>/current -> versions/<version>  the version that starts; launchers run <root>/current/quorvel
// A package is a gzip-compressed tar of one version folder's contents. Installing unpacks it into a
// staging folder beside the versions, renames that into place, and then swaps the "current" link
// with one rename, so an interrupted install leaves the old version starting as before.

#include <filesystem>
#include <optional>
#include <string>

#include "helpers/result.h"

namespace quorvel::commands::updater {

// The install root when `executable_dir` is <root>/versions/<version> and <root>/current exists.
std::optional<std::filesystem::path> install_root_of(const std::filesystem::path& executable_dir);

// Unpacks `package` (already verified) as `version` under `root` and makes it current. Answers the
// new program's path.
Result<std::filesystem::path> install_update_package(const std::filesystem::path& root, const std::string& version,
                                                     const std::string& package);

// The two halves of an install, so the slow half can run before the user asks for the restart:
// unpacking a verified `package` into a staging folder beside the versions (answered), and
// moving that folder into place and making it current. A staging folder nobody commits is
// discarded; the running version never changes before the commit.
Result<std::filesystem::path> prepare_update_package(const std::filesystem::path& root, const std::string& version,
                                                     const std::string& package);
Result<std::filesystem::path> commit_prepared_update(const std::filesystem::path& root, const std::string& version,
                                                     const std::filesystem::path& staging);
void discard_prepared_update(const std::filesystem::path& staging);

}  // namespace quorvel::commands::updater
