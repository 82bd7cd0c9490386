#pragma once

#include <filesystem>
#include <string_view>

#include "helpers/result.h"

namespace quorvel::helpers {

// Replaces `path` with `contents` so that a crash or power loss leaves either the old file or the
// new one, never a truncated mix: the text goes to a temporary file in the same folder, is flushed
// to disk, and is then renamed over the old file.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view contents);

// Reads a whole file as text; an error names the path.
Result<std::string> read_text_file(const std::filesystem::path& path);

}  // namespace quorvel::helpers
