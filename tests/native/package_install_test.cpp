/*
 * Checks the updater's on-disk layout: a root holding versions/<version> folders and a relative
 * symlink named current that points at one of them. The fixture installs 0.3.1 and builds packages
 * with the system tar and gzip. install_update_package unpacks a gzip tar into a new version
 * folder and repoints current. prepare_update_package stages the same work under versions without
 * touching current; commit_prepared_update then makes it the version folder and repoints current,
 * and discard_prepared_update removes it. Every failure case must leave current, the old program
 * and the versions folder as they were.
 */
#include "commands/updater/package_install.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "fake_shell.h"
#include "helpers/atomic_file.h"

namespace quorvel::commands::updater {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;

// An installed 0.3.1 under <root> and a package of 0.3.2 built with tar from `files`.
class PackageInstallTest : public ::testing::Test {
 protected:
  PackageInstallTest() {
    fs::create_directories(root() / "versions" / "0.3.1");
    write_program(root() / "versions" / "0.3.1" / "quorvel", "old");
    // The link target is relative, so read_symlink later yields the plain versions/<version> text
    // that the tests compare against.
    fs::create_directory_symlink("versions/0.3.1", root() / "current");
  }

  fs::path root() const { return folder.path() / "quorvel"; }

  static void write_program(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
    // owner_all makes the file executable, as an installed program is.
    fs::permissions(path, fs::perms::owner_all);
  }

  std::string package_of(const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path contents = folder.path() / "package-contents";
    // Clears earlier contents so each call packs only the files given.
    fs::remove_all(contents);
    fs::create_directories(contents);
    for (const auto& [name, text] : files) write_program(contents / name, text);
    const fs::path archive = folder.path() / "package.tar.gz";
    // -C with . archives the folder's contents rather than the folder, so the entries sit at the
    // archive's top level; the quotes keep paths with spaces whole.
    const std::string command = "tar -czf '" + archive.string() + "' -C '" + contents.string() + "' .";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return helpers::read_text_file(archive).value();
  }

  // Makes a valid gzip stream that is not a tar; gzip -f replaces plain.txt with plain.txt.gz,
  // overwriting one left from an earlier call.
  std::string gzip_of(const std::string& text) {
    const fs::path plain = folder.path() / "plain.txt";
    std::ofstream(plain) << text;
    EXPECT_EQ(std::system(("gzip -f '" + plain.string() + "'").c_str()), 0);
    return helpers::read_text_file(folder.path() / "plain.txt.gz").value();
  }

  std::string current_program() const { return helpers::read_text_file(root() / "current" / "quorvel").value(); }

  TemporaryDirectory folder;
};

TEST_F(PackageInstallTest, FindsTheRootOnlyInTheInstalledLayout) {
  // The root is found from a version folder two levels below it, and only while root/current
  // exists.
  EXPECT_EQ(install_root_of(root() / "versions" / "0.3.1"), root());
  EXPECT_EQ(install_root_of(folder.path() / "build"), std::nullopt);
  fs::remove(root() / "current");
  EXPECT_EQ(install_root_of(root() / "versions" / "0.3.1"), std::nullopt);
}

TEST_F(PackageInstallTest, InstallsTheNewVersionAndMakesItCurrent) {
  const auto installed = install_update_package(root(), "0.3.2", package_of({{"quorvel", "new"}, {"notes.txt", "n"}}));
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(installed.value(), root() / "current" / "quorvel");
  EXPECT_EQ(fs::read_symlink(root() / "current"), fs::path("versions/0.3.2"));
  EXPECT_EQ(current_program(), "new");
  EXPECT_EQ(helpers::read_text_file(root() / "versions" / "0.3.1" / "quorvel").value(), "old") << "the old one stays";
  std::vector<std::string> leftovers;
  // Nothing but the two version folders may remain, so no staging folder or package file is left
  // behind.
  for (const auto& entry : fs::directory_iterator(root() / "versions")) leftovers.push_back(entry.path().filename());
  std::sort(leftovers.begin(), leftovers.end());
  EXPECT_EQ(leftovers, (std::vector<std::string>{"0.3.1", "0.3.2"}));
}

TEST_F(PackageInstallTest, ABrokenPackageLeavesTheInstalledProgramUntouched) {
  const std::string whole = package_of({{"quorvel", "new"}, {"notes.txt", std::string(300000, 'n')}});
  // 8 << 20 is 8 MiB of text, compressed into a stream that gunzips cleanly but is not an archive.
  const std::string big_text = gzip_of(std::string(8 << 20, 'x'));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not a tar archive", "garbage bytes"},
      {"no program inside", package_of({{"readme", "x"}})},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"compressed text, not an archive", big_text},
      {"empty", ""}};
  // All cases run against the same root, and each is checked right after, so one bad attempt
  // cannot hide damage done by another.
  for (const auto& [what, package] : cases) {
    EXPECT_FALSE(install_update_package(root(), "0.3.2", package).ok()) << what;
    EXPECT_EQ(fs::read_symlink(root() / "current"), fs::path("versions/0.3.1")) << what;
    EXPECT_EQ(current_program(), "old") << what;
    EXPECT_FALSE(fs::exists(root() / "versions" / "0.3.2")) << what;
  }
  // The version becomes a folder name under versions, so one naming the parent folder must be
  // refused.
  EXPECT_FALSE(install_update_package(root(), "../escape", package_of({{"quorvel", "x"}})).ok());
}

TEST_F(PackageInstallTest, ATarThatStopsReadingFailsTheInstallWithoutEndingTheApp) {
  // A tar that quits before reading anything: writing on to it raises SIGPIPE, which must not end
  // the process.
  const fs::path tools = folder.path() / "tools";
  fs::create_directories(tools);
  // The script exits at once without reading its input, so the install's writes into the pipe hit
  // a closed reader.
  write_program(tools / "tar", "#!/bin/sh\nexit 0\n");
  // 8 MiB is more than a typical pipe buffer holds, so the writer cannot finish before noticing
  // the reader is gone.
  const std::string package = gzip_of(std::string(8 << 20, 'x'));
  const std::string path = std::getenv("PATH");
  // Putting tools first on PATH makes the script the tar that the install runs; PATH is restored
  // before any assertion, since only EXPECTs follow.
  setenv("PATH", (tools.string() + ":" + path).c_str(), 1);
  const auto installed = install_update_package(root(), "0.3.2", package);
  setenv("PATH", path.c_str(), 1);
  EXPECT_FALSE(installed.ok());
  EXPECT_EQ(current_program(), "old");
}

TEST_F(PackageInstallTest, APreparedUpdateChangesNothingUntilItIsCommitted) {
  const auto staging = prepare_update_package(root(), "0.3.2", package_of({{"quorvel", "new"}}));
  ASSERT_TRUE(staging.ok()) << staging.error();
  // The staging folder lives beside the version folders but not under its final name.
  EXPECT_EQ(staging.value().parent_path(), root() / "versions");
  EXPECT_EQ(fs::read_symlink(root() / "current"), fs::path("versions/0.3.1"));
  EXPECT_FALSE(fs::exists(root() / "versions" / "0.3.2"));

  const auto installed = commit_prepared_update(root(), "0.3.2", staging.value());
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(fs::read_symlink(root() / "current"), fs::path("versions/0.3.2"));
  EXPECT_EQ(current_program(), "new");
  EXPECT_FALSE(commit_prepared_update(root(), "0.3.2", staging.value()).ok()) << "a staging folder is committed once";
}

TEST_F(PackageInstallTest, ADiscardedUpdateLeavesNothingBehind) {
  // What an earlier run prepared and never committed goes with the next preparation.
  fs::create_directories(root() / "versions" / ".staging-0.3.2-1");
  std::ofstream(root() / "versions" / ".package-0.3.2-1.tar.gz") << "old";
  const auto staging = prepare_update_package(root(), "0.3.2", package_of({{"quorvel", "new"}}));
  ASSERT_TRUE(staging.ok()) << staging.error();
  discard_prepared_update(staging.value());
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(root() / "versions")) left.push_back(entry.path().filename());
  EXPECT_EQ(left, (std::vector<std::string>{"0.3.1"}));
  // A discarded staging path can no longer be committed.
  EXPECT_FALSE(commit_prepared_update(root(), "0.3.2", staging.value()).ok());
  EXPECT_EQ(current_program(), "old");
}

}  // namespace
}  // namespace quorvel::commands::updater
