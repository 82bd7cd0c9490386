#pragma once

// The update manifest ("…/update/latest.json"):
//   {"version": "0.3.2", "notes": "…", "pub_date": "2026-12-20T08:00:00+08:00",
//    "platforms": {"linux-x86_64": {"url": "https://…/quorvel-0.3.2-linux-x86_64.tar.gz",
//                                   "signature": "<the package's .minisig file, base64>"}}}
// "notes" and "pub_date" may be absent; a release names one entry per platform target.

#include <compare>
#include <optional>
#include <string>

#include "commands/updater/update_release.h"

namespace quorvel::commands::updater {

struct SemanticVersion {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::string prerelease;  // empty for a release
};

// "1.2.3", "v1.2.3", "1.2.3-beta.2+build.5"; nothing for anything else.
std::optional<SemanticVersion> parse_semantic_version(const std::string& text);
// Build metadata is ignored; a pre-release orders before its release.
std::strong_ordering compare_versions(const SemanticVersion& left, const SemanticVersion& right);

// This platform's target name in the manifest: "<os>-<arch>", such as "linux-x86_64".
std::string current_update_target();

struct ManifestEntry {
  UpdateRelease release;
  std::string url;
  std::string signature;
};

// The entry for `target` when the manifest offers a version newer than `current_version`;
// nothing when it does not. Errors name what is wrong with the manifest.
Result<std::optional<ManifestEntry>> read_update_manifest(const std::string& text, const std::string& current_version,
                                                          const std::string& target);

}  // namespace quorvel::commands::updater
