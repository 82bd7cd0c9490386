/*
 * Works out the application's per-user folders from the environment: a lookup function (the
 * process environment by default) supplies HOME and the XDG variables, only absolute non-empty
 * values count, and the platform's layout turns them into the three paths. It also finds the
 * running executable's folder through /proc/self/exe.
 */
#include "shell/paths.h"

#include <cstdlib>
#include <system_error>

namespace quorvel::shell {
namespace {

// XDG base directories must be absolute; a relative value is ignored, as the XDG base directory
// rules require.
std::optional<std::filesystem::path> absolute_variable(const EnvironmentLookup& environment, const std::string& name) {
  const auto value = environment(name);
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> read_environment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Result<UserDirectories> resolve_user_directories(const std::string& identifier, const EnvironmentLookup& environment) {
  const auto home = absolute_variable(environment, "HOME");
#ifdef __APPLE__
  if (!home) return fail("home directory is not available");
  const auto library = *home / "Library";
  return UserDirectories{library / "Application Support" / identifier, library / "Caches" / identifier,
                         library / "Logs" / identifier};
#else
  auto data_home = absolute_variable(environment, "XDG_DATA_HOME");
  auto cache_home = absolute_variable(environment, "XDG_CACHE_HOME");
  // HOME is needed only for an XDG variable that is missing; with both set to absolute paths, a
  // missing HOME is fine. For example, XDG_DATA_HOME=/d, XDG_CACHE_HOME=/c and identifier x give
  // /d/x, /c/x and /d/x/logs.
  if ((!data_home || !cache_home) && !home) return fail("home directory is not available");
  if (!data_home) data_home = *home / ".local" / "share";
  if (!cache_home) cache_home = *home / ".cache";
  const auto local_data = *data_home / identifier;
  return UserDirectories{local_data, *cache_home / identifier, local_data / "logs"};
#endif
}

std::optional<std::filesystem::path> running_executable_dir() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  // A failed read (no /proc, for one) or a bare name without a parent gives no folder.
  if (error || !executable.has_parent_path()) return std::nullopt;
  return executable.parent_path();
}

}  // namespace quorvel::shell
