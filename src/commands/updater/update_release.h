#pragma once

#include <optional>
#include <string>

#include "helpers/result.h"

namespace quorvel::commands::updater {

// A release newer than the running program, as the update manifest offers it for this platform.
struct UpdateRelease {
  std::string version;
  std::string current_version;
  std::optional<std::string> date;  // as published, RFC 3339
  std::optional<std::string> body;
  std::string target;
};

// The shell's updater as the background check uses it: one manifest request.
class UpdateChecker {
 public:
  virtual ~UpdateChecker() = default;
  // Nothing when no newer release exists for this platform.
  virtual Result<std::optional<UpdateRelease>> check() = 0;
};

}  // namespace quorvel::commands::updater
