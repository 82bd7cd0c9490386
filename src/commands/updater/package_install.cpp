#include "commands/updater/package_install.h"

#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <vector>

#include "helpers/atomic_file.h"

extern char** environ;

namespace quorvel::commands::updater {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kInflateBufferBytes = 1 << 20;

// Writes all of `bytes` to the pipe; false once the reader is gone or the pipe fails.
bool write_to_pipe(int descriptor, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Inflates the gzip data into the pipe (several members in a row, as gzip allows). zlib here is
// about twice as fast as the gzip program tar would start, and nothing is written to disk twice.
bool inflate_into(std::string_view package, int descriptor) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return false;
  std::vector<unsigned char> buffer(kInflateBufferBytes);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(package.data()));
  std::size_t offered = 0;
  bool complete = false;
  for (;;) {
    // avail_in is 32 bits wide; a large package is offered a gigabyte at a time.
    if (stream.avail_in == 0 && offered < package.size()) {
      const std::size_t piece = std::min<std::size_t>(package.size() - offered, std::size_t{1} << 30);
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(package.data() + offered));
      stream.avail_in = static_cast<uInt>(piece);
      offered += piece;
    }
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) break;
    if (!write_to_pipe(descriptor, buffer.data(), buffer.size() - stream.avail_out)) break;
    if (status == Z_STREAM_END) {
      if (stream.avail_in == 0 && offered == package.size()) {
        complete = true;
        break;
      }
      if (inflateReset(&stream) != Z_OK) break;
    } else if (stream.avail_in == 0 && offered == package.size() && stream.avail_out != 0) {
      break;  // the data ends inside a member
    }
  }
  inflateEnd(&stream);
  return complete;
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end the whole app: it is
// held back on this thread while feeding tar, and any that came is taken before letting go.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&m_pipe);
    sigaddset(&m_pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
  }
  ~SigpipeHeld() {
    const timespec none{0, 0};
    while (sigtimedwait(&m_pipe, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t m_pipe{};
  sigset_t m_previous{};
};

// Unpacks the gzip-compressed tar `package` into `destination`: inflated here and read by tar from
// its standard input. tar runs without a shell, so no part of a path is ever interpreted.
Result<void> unpack(std::string_view package, const fs::path& destination) {
  std::array<int, 2> pipe_ends{};
  if (::pipe2(pipe_ends.data(), O_CLOEXEC) != 0) return fail("failed to open a pipe to tar");
  std::vector<std::string> arguments = {"tar", "-xf", "-", "-C", destination.string(), "--no-same-owner",
                                        "--no-same-permissions"};
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "tar", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[0]);
  if (spawned != 0) {
    ::close(pipe_ends[1]);
    return fail("failed to start tar to unpack the update");
  }
  bool inflated = false;
  {
    SigpipeHeld held;
    inflated = inflate_into(package, pipe_ends[1]);
    ::close(pipe_ends[1]);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return fail("failed to wait for tar");
  }
  if (!inflated || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail("the update package could not be unpacked");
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
  std::error_code error;
  fs::remove_all(staging, error);
  fs::create_directories(staging, error);
  if (error) return fail("failed to create " + staging.string() + ": " + error.message());

  const auto clean_up = [&] {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };
  if (auto unpacked = unpack(package, staging); !unpacked) {
    clean_up();
    return unpacked.take_error();
  }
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
