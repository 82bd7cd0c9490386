/*
 * Checks the atomic file helpers. write_file_atomically puts new contents in place through a
 * temporary sibling named after the target plus ".tmp-" and the process id, and read_text_file
 * returns a file's text or an error that names the path.
 */
#include "helpers/atomic_file.h"

#include <gtest/gtest.h>

#include "fake_shell.h"

namespace quorvel::helpers {
namespace {

using testing::TemporaryDirectory;

TEST(AtomicFile, ReplacesContentsAndLeavesNoTemporaryFiles) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "state.json";
  ASSERT_TRUE(write_file_atomically(file, "{\n  \"a\": 1\n}").ok());
  ASSERT_TRUE(write_file_atomically(file, "{}").ok());
  EXPECT_EQ(read_text_file(file).value(), "{}");
  std::size_t entries = 0;
  // Counting the folder's entries after two writes shows that no temporary sibling is left behind,
  // so the only entry is state.json and the count is 1.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
  TemporaryDirectory folder;
  const auto file = folder.path() / "state.json";
  ASSERT_TRUE(write_file_atomically(file, "old").ok());
  // A directory in the way of the temporary file makes the write fail before the rename.
  std::filesystem::create_directory(folder.path() / ("state.json.tmp-" + std::to_string(::getpid())));
  const auto written = write_file_atomically(file, "new");
  EXPECT_FALSE(written.ok());
  // The old text survives because the failure comes before the temporary file could replace the
  // target.
  EXPECT_EQ(read_text_file(file).value(), "old");
}

TEST(AtomicFile, ReadingAMissingFileNamesIt) {
  TemporaryDirectory folder;
  const auto missing = read_text_file(folder.path() / "absent.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("absent.json"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::helpers
