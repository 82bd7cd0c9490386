/*
 * Writes files by the temporary-then-rename pattern and reads them whole. write_file_atomically
 * writes through write_all, flushes with fsync, renames over the target and then flushes the
 * folder. The temporary file is removed on any failure up to the rename.
 */
#include "helpers/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace quorvel::helpers {
namespace {

std::string errno_text(const std::string& action, const std::filesystem::path& path) {
  return action + " " + path.string() + ": " + std::strerror(errno);
}

Result<void> write_all(int descriptor, std::string_view contents) {
  // write may store fewer bytes than asked, so the loop continues from where it stopped, and a
  // signal interruption (EINTR) retries.
  while (!contents.empty()) {
    const ssize_t written = ::write(descriptor, contents.data(), contents.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view contents) {
  std::filesystem::path temporary = path;
  // The temporary name adds the process id, so "data.json" becomes "data.json.tmp-4242". It sits
  // in the same folder, which keeps the rename on one file system.
  temporary += ".tmp-" + std::to_string(::getpid());

  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return fail(errno_text("failed to create", temporary));

  Result<void> written = write_all(descriptor, contents);
  if (written && ::fsync(descriptor) != 0) written = fail(std::strerror(errno));
  // A close error is reported only when nothing failed before, so the first cause is the one
  // returned.
  if (::close(descriptor) != 0 && written) written = fail(std::strerror(errno));
  if (!written) {
    std::filesystem::remove(temporary);
    return fail("failed to write " + temporary.string() + ": " + written.error());
  }

  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string message = errno_text("failed to replace", path);
    std::filesystem::remove(temporary);
    return fail(message);
  }
  // Make the rename itself durable.
  const int folder = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

Result<std::string> read_text_file(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) return fail("failed to open " + path.string());
  std::ostringstream text;
  text << stream.rdbuf();
  // Only a hard read error counts as failure; an empty file gives an empty string.
  if (stream.bad()) return fail("failed to read " + path.string());
  return text.str();
}

}  // namespace quorvel::helpers
