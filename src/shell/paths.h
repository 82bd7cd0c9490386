#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "helpers/result.h"

namespace quorvel::shell {

// Per-user folders of the application, named after its identifier.
//   Linux: local data  $XDG_DATA_HOME/<identifier>   (default ~/.local/share/<identifier>)
//          cache       $XDG_CACHE_HOME/<identifier>  (default ~/.cache/<identifier>)
//          logs        <local data>/logs
//   macOS: ~/Library/Application Support/<identifier>, ~/Library/Caches/<identifier>,
//          ~/Library/Logs/<identifier>
struct UserDirectories {
  std::filesystem::path local_data;
  std::filesystem::path cache;
  std::filesystem::path logs;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

std::optional<std::string> read_environment(const std::string& name);

Result<UserDirectories> resolve_user_directories(const std::string& identifier,
                                                 const EnvironmentLookup& environment = read_environment);

// The folder of the running executable, when the platform tells it.
std::optional<std::filesystem::path> running_executable_dir();

}  // namespace quorvel::shell
