#include "commands/updater/package_install.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <vector>

#include "helpers/atomic_file.h"

extern char** environ;

namespace quorvel::commands::updater {
namespace {

namespace fs = std::filesystem;

// Runs tar without a shell, so no part of a path is ever interpreted.
Result<void> unpack(const fs::path& archive, const fs::path& destination) {
  std::vector<std::string> arguments = {"tar",     "-xzf", archive.string(), "-C", destination.string(),
                                        "--no-same-owner", "--no-same-permissions"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "tar", nullptr, nullptr, argv.data(), environ) != 0) {
    return fail("failed to start tar to unpack the update");
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return fail("failed to wait for tar");
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("the update package could not be unpacked");
  return {};
}

bool is_plain_version(const std::string& version) {
  return !version.empty() && version.find_first_of("/\\") == std::string::npos && version != "." && version != "..";
}

}  // namespace

std::optional<fs::path> install_root_of(const fs::path& executable_dir) {
  const fs::path versions = executable_dir.parent_path();
  if (versions.filename() != "versions") return std::nullopt;
  const fs::path root = versions.parent_path();
  std::error_code error;
  if (!fs::is_symlink(root / "current", error)) return std::nullopt;
  return root;
}

namespace {

// Staging folders and archives that an earlier run prepared and never committed (it quit before the
// restart); only one copy of the app runs, so none of them is in use.
void remove_leftovers(const fs::path& versions) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(versions, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".staging-", 0) == 0 || name.rfind(".package-", 0) == 0) {
      std::error_code ignored;
      fs::remove_all(entry.path(), ignored);
    }
  }
}

}  // namespace

Result<fs::path> prepare_update_package(const fs::path& root, const std::string& version, const std::string& package) {
  if (!is_plain_version(version)) return fail("invalid update version " + version);
  const fs::path versions = root / "versions";
  remove_leftovers(versions);
  const std::string suffix = version + "-" + std::to_string(::getpid());
  const fs::path staging = versions / (".staging-" + suffix);
  const fs::path archive = versions / (".package-" + suffix + ".tar.gz");
  std::error_code error;
  fs::remove_all(staging, error);
  fs::create_directories(staging, error);
  if (error) return fail("failed to create " + staging.string() + ": " + error.message());

  const auto clean_up = [&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    fs::remove(archive, ignored);
  };
  if (auto written = helpers::write_file_atomically(archive, package); !written) {
    clean_up();
    return written.take_error();
  }
  if (auto unpacked = unpack(archive, staging); !unpacked) {
    clean_up();
    return unpacked.take_error();
  }
  fs::remove(archive, error);
  const fs::path program = staging / "quorvel";
  if (!fs::is_regular_file(program, error) || ::access(program.c_str(), X_OK) != 0) {
    clean_up();
    return fail("the update package holds no quorvel program");
  }
  return staging;
}

Result<fs::path> commit_prepared_update(const fs::path& root, const std::string& version, const fs::path& staging) {
  if (!is_plain_version(version)) return fail("invalid update version " + version);
  std::error_code error;
  if (staging.parent_path() != root / "versions" || !fs::is_regular_file(staging / "quorvel", error)) {
    return fail("the prepared update of version " + version + " is gone");
  }
  const fs::path target = root / "versions" / version;
  fs::remove_all(target, error);
  fs::rename(staging, target, error);
  if (error) return fail("failed to move the update into place: " + error.message());

  // The new link is made beside the old one and renamed over it: starting never sees no link.
  const std::string suffix = version + "-" + std::to_string(::getpid());
  const fs::path next_link = root / (".current-" + suffix);
  fs::remove(next_link, error);
  fs::create_directory_symlink(fs::path("versions") / version, next_link, error);
  if (error) return fail("failed to link the new version: " + error.message());
  fs::rename(next_link, root / "current", error);
  if (error) {
    fs::remove(next_link, error);
    return fail("failed to make the new version current: " + error.message());
  }
  return root / "current" / "quorvel";
}

void discard_prepared_update(const fs::path& staging) {
  std::error_code ignored;
  fs::remove_all(staging, ignored);
}

Result<fs::path> install_update_package(const fs::path& root, const std::string& version, const std::string& package) {
  auto staging = prepare_update_package(root, version, package);
  if (!staging) return staging.take_error();
  auto installed = commit_prepared_update(root, version, staging.value());
  if (!installed) discard_prepared_update(staging.value());
  return installed;
}

}  // namespace quorvel::commands::updater
