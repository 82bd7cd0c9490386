/*
 * Exercises the settings-cache commands. These resolve the cache folder from a JSON configuration
 * or a default, measure it, let the user choose a new one, and clear it. Each test gets a fresh
 * temporary data directory. Tests either go through the dispatcher built at startup, which answers
 * with JSON objects using camelCase keys, or call the C++ functions directly, which return
 * structs. The first measurement creates the default folder, its marker file and the
 * configuration, so many tests call get_settings_cache_state first to set up that state before
 * writing into the folder. The last two suites test the line counter and path-to-text conversion
 * on their own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "commands/settings_cache/commands.h"
#include "commands/settings_cache/directory.h"
#include "fake_shell.h"
#include "helpers/atomic_file.h"
#include "startup.h"

namespace quorvel::commands::settings_cache {
namespace {

namespace fs = std::filesystem;
using testing::FakeApp;
using testing::TemporaryDirectory;

// Creates missing parent folders first. Binary mode keeps newlines and raw byte sequences exactly
// as given, which the byte and line counts below depend on.
void write(const fs::path& file, std::string_view contents) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
}

// Returns a placeholder for an absent or unreadable file, so an expectation fails with a readable
// value instead of throwing from value().
std::string read(const fs::path& file) {
  const auto text = helpers::read_text_file(file);
  return text ? text.value() : std::string("<missing>");
}

class SettingsCache : public ::testing::Test {
 protected:
  // root is declared before app, so the temporary directory exists before the data directory is
  // pointed inside it, and every test starts with nothing on disk.
  SettingsCache() { app.data_dir = root.path() / "data"; }

  fs::path config_file() const { return app.data_dir / "settings-cache.json"; }
  fs::path default_dir() const { return app.data_dir / "cache" / "QuorvelCache"; }

  // Builds a fresh dispatcher for each call and captures the answer in the completion callback.
  // The callback must run before dispatch returns; otherwise answer stays empty and value() throws
  // std::bad_optional_access.
  Result<Json> call(const std::string& name, const Json& arguments = Json::object()) {
    const auto dispatcher = startup::build_command_dispatcher();
    std::optional<Result<Json>> answer;
    dispatcher->dispatch(CommandContext{app, nullptr}, name, arguments, [&](Result<Json> result) { answer = result; });
    return answer.value();
  }

  TemporaryDirectory root;
  FakeApp app;
};

TEST_F(SettingsCache, FirstCallCreatesTheDefaultDirectoryItsMarkerAndTheConfiguration) {
  const auto state = call("get_settings_cache_state");
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ(state.value().dump(),
            Json({{"path", default_dir().string()}, {"sizeBytes", 0}, {"fileCount", 0}, {"logEntryCount", 0}}).dump());
  EXPECT_EQ(read(default_dir() / ".quorvel-cache-dir"), "Quorvel cache directory\n");
  // The stored configuration is pretty-printed with a two-space indent and no trailing newline.
  EXPECT_EQ(read(config_file()), "{\n  \"path\": \"" + default_dir().string() + "\"\n}");
}

TEST_F(SettingsCache, ABlankChoiceUsesTheDefaultAndIsRewrittenWithIt) {
  // A path made only of spaces counts as no choice.
  write(config_file(), R"({"path": "   "})");
  const auto state = get_settings_cache_state(app);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ(state.value().path, default_dir().string());
  EXPECT_EQ(Json::parse(read(config_file()))["path"], default_dir().string());
}

TEST_F(SettingsCache, ARememberedChoiceIsTrimmedAndUsed) {
  const fs::path chosen = root.path() / "elsewhere";
  // Leading spaces and a trailing newline around the stored path are removed before it is used.
  write(config_file(), Json({{"path", "  " + chosen.string() + "\n"}}).dump());
  write(chosen / "a.txt", "one\ntwo");
  const auto state = get_settings_cache_state(app);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ(state.value().path, chosen.string());
  EXPECT_EQ(state.value().file_count, 1u);
  // a.txt holds "one\ntwo", which is two lines although the last has no newline.
  EXPECT_EQ(state.value().log_entry_count, 2u);
  // Using a remembered folder never creates the default one.
  EXPECT_FALSE(fs::exists(default_dir()));
}

TEST_F(SettingsCache, ADamagedConfigurationFailsEveryCommandUntilANewFolderIsChosen) {
  // Three kinds of damage: text that is not JSON, a path that is not a string, and a missing path
  // key.
  for (const std::string damaged : {"{not json", R"({"path": 7})", R"({"other": "x"})"}) {
    write(config_file(), damaged);
    for (const std::string command : {"get_settings_cache_state", "clear_settings_cache"}) {
      const auto answer = call(command);
      ASSERT_FALSE(answer.ok()) << command << " with " << damaged;
      // Both commands fail, and the error names the configuration file.
      EXPECT_NE(answer.error().find("settings-cache.json"), std::string::npos) << answer.error();
    }
  }
  // Setting a folder overwrites the damaged file, after which reading succeeds again.
  const auto chosen = call("set_settings_cache_path", {{"path", (root.path() / "F").string()}});
  ASSERT_TRUE(chosen.ok()) << chosen.error();
  EXPECT_TRUE(call("get_settings_cache_state").ok());
}

TEST_F(SettingsCache, AChosenFolderGetsQuorvelCacheJoinedUnlessItAlreadyEndsWithIt) {
  struct Case {
    fs::path given;
    fs::path expected;
  };
  const fs::path base = root.path();
  // The suffix check is case-sensitive: a folder ending in the lowercase name still gets the
  // suffix joined.
  for (const auto& [given, expected] : std::vector<Case>{
           {base / "F", base / "F" / "QuorvelCache"},
           {base / "G" / "QuorvelCache", base / "G" / "QuorvelCache"},
           {base / "H" / "quorvelcache", base / "H" / "quorvelcache" / "QuorvelCache"},
       }) {
    const auto state = call("set_settings_cache_path", {{"path", given.string()}});
    ASSERT_TRUE(state.ok()) << state.error();
    EXPECT_EQ(state.value()["path"], expected.string());
    EXPECT_EQ(Json::parse(read(config_file()))["path"], expected.string());
    // The marker is written inside the joined folder, not the given one.
    EXPECT_EQ(read(expected / ".quorvel-cache-dir"), "Quorvel cache directory\n");
  }
}

TEST_F(SettingsCache, ChoosingAFolderMovesNothingAndLeavesThePreviousDirectory) {
  ASSERT_TRUE(get_settings_cache_state(app).ok());
  write(default_dir() / "old.log", "x\n");
  const auto state = set_settings_cache_path(app, (root.path() / "F").string());
  ASSERT_TRUE(state.ok()) << state.error();
  // The new folder starts empty: the old folder's log file is neither moved nor copied.
  EXPECT_EQ(state.value().file_count, 0u);
  EXPECT_TRUE(fs::exists(default_dir() / "old.log"));
}

TEST_F(SettingsCache, AFolderThatCannotBeCreatedFailsAndKeepsTheStoredChoice) {
  ASSERT_TRUE(get_settings_cache_state(app).ok());
  const std::string before = read(config_file());
  // A regular file where the folder should be makes directory creation fail.
  write(root.path() / "plain-file", "x");
  const auto state = call("set_settings_cache_path", {{"path", (root.path() / "plain-file").string()}});
  EXPECT_FALSE(state.ok());
  // The stored configuration stays byte for byte as before.
  EXPECT_EQ(read(config_file()), before);
}

TEST_F(SettingsCache, CountsRegularFilesAndLinesOfJsonlLogAndTxtOnly) {
  const fs::path outside = root.path() / "outside.log";
  // Five lines outside the cache, reachable only through the file link made below; they must not
  // be counted.
  write(outside, "1\n2\n3\n4\n5\n");
  ASSERT_TRUE(get_settings_cache_state(app).ok());
  write(default_dir() / "three.log", "a\nb\nc\n");               // 6 bytes, 3 lines
  write(default_dir() / "CAPITAL.LOG", "a\nb\nc\n");             // 6 bytes, no lines: case-sensitive
  write(default_dir() / "deep" / "er" / "x.jsonl", "{}\n\n{}");  // 6 bytes, 3 lines (empty ones count)
  write(default_dir() / "deep" / "empty.txt", "");               // 0 bytes, 0 lines
  write(default_dir() / "binary.txt", "\xff\xfe\n");             // 3 bytes, not UTF-8: 0 lines
  write(default_dir() / "data.bin", "1234");                     // 4 bytes
  write(default_dir() / "deep" / ".quorvel-cache-dir", "a marker at any depth is skipped");
  fs::create_symlink(outside, default_dir() / "link.log");
  // Neither link is followed. The file link would add five lines, and the folder link points back
  // at the root that contains the cache, so following it would recurse.
  fs::create_directory_symlink(root.path(), default_dir() / "loop");
  const auto state = get_settings_cache_state(app);
  ASSERT_TRUE(state.ok()) << state.error();
  // 6 + 6 + 6 + 0 + 3 + 4 = 25 bytes from the six regular files; the markers and both links add
  // nothing.
  EXPECT_EQ(state.value().size_bytes, 25u);
  EXPECT_EQ(state.value().file_count, 6u);
  // Lines come only from three.log (3) and x.jsonl (3). CAPITAL.LOG fails the case-sensitive
  // extension match, and binary.txt counts 0.
  EXPECT_EQ(state.value().log_entry_count, 6u);
}

TEST_F(SettingsCache, ClearingKeepsOnlyTheMarkerAndRemovesLinksButNotTheirTargets) {
  const fs::path outside = root.path() / "outside" / "keep.log";
  write(outside, "kept\n");
  ASSERT_TRUE(get_settings_cache_state(app).ok());
  write(default_dir() / "a.log", "1\n2\n");
  write(default_dir() / "sub" / "deeper" / "b.txt", "x");
  fs::create_symlink(outside, default_dir() / "link-to-file");
  // This link sits in a nested folder, so clearing must remove a link at depth without descending
  // into its target.
  fs::create_directory_symlink(outside.parent_path(), default_dir() / "sub" / "link-to-folder");
  const auto state = call("clear_settings_cache");
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_EQ(state.value()["sizeBytes"], 0);
  EXPECT_EQ(state.value()["fileCount"], 0);
  EXPECT_EQ(state.value()["logEntryCount"], 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(default_dir())) left.push_back(entry.path().filename().string());
  // Only the top-level marker survives; the subfolders are removed as well.
  EXPECT_EQ(left, std::vector<std::string>{".quorvel-cache-dir"});
  // The link target outside the cache keeps its contents.
  EXPECT_EQ(read(outside), "kept\n");
}

TEST_F(SettingsCache, ClearingRestoresAMissingMarker) {
  ASSERT_TRUE(get_settings_cache_state(app).ok());
  fs::remove(default_dir() / ".quorvel-cache-dir");
  // Clearing writes the marker back even after it was deleted by hand.
  ASSERT_TRUE(clear_settings_cache(app).ok());
  EXPECT_EQ(read(default_dir() / ".quorvel-cache-dir"), "Quorvel cache directory\n");
}

// A hand-edited or foreign configuration may name any folder; clearing must never empty one that
// the app did not make its cache.
TEST_F(SettingsCache, ClearingRefusesAFolderThatWasNotMarkedAsTheCacheAndDeletesNothing) {
  struct Case {
    std::string name;
    fs::path folder;
    std::function<void(const fs::path&)> prepare;
  };
  const fs::path base = root.path();
  // The refused cases are: a folder with no marker; one with the cache's name but no marker; one
  // with a marker but not the cache's name; and one whose marker is a symlink to a file elsewhere.
  const std::vector<Case> cases = {
      {"a home folder", base / "home", [](const fs::path&) {}},
      {"a folder named like the cache", base / "mine" / "QuorvelCache", [](const fs::path&) {}},
      {"a marked folder not named like the cache", base / "old",
       [](const fs::path& folder) { write(folder / ".quorvel-cache-dir", "Quorvel cache directory\n"); }},
      {"a marker that is a link", base / "linked" / "QuorvelCache",
       [&](const fs::path& folder) {
         write(base / "elsewhere-marker", "Quorvel cache directory\n");
         fs::create_symlink(base / "elsewhere-marker", folder / ".quorvel-cache-dir");
       }},
  };
  for (const Case& test : cases) {
    // Each folder holds user files at two depths, so any deletion would show.
    write(test.folder / "Documents" / "thesis.txt", "years of work\n");
    write(test.folder / "notes.log", "a\n");
    test.prepare(test.folder);
    write(config_file(), Json({{"path", test.folder.string()}}).dump());

    const auto measured = call("get_settings_cache_state");
    ASSERT_TRUE(measured.ok()) << test.name << ": " << measured.error();
    // Measuring a foreign folder still works and counts its two files; only clearing is refused.
    EXPECT_EQ(measured.value()["fileCount"], 2) << test.name;
    const auto cleared = call("clear_settings_cache");
    ASSERT_FALSE(cleared.ok()) << test.name;
    EXPECT_EQ(cleared.error(), "Refusing to clear " + test.folder.string() +
                                   ": it is not a Quorvel cache directory (no .quorvel-cache-dir marker of its own); "
                                   "nothing was deleted.")
        << test.name;
    EXPECT_EQ(read(test.folder / "Documents" / "thesis.txt"), "years of work\n") << test.name;
    EXPECT_EQ(read(test.folder / "notes.log"), "a\n") << test.name;
  }
  // Neither measuring nor the refused clear adds a marker to a folder that had none.
  EXPECT_FALSE(fs::exists(base / "home" / ".quorvel-cache-dir")) << "a foreign folder is never marked";
  EXPECT_FALSE(fs::exists(base / "mine" / "QuorvelCache" / ".quorvel-cache-dir"));
}

TEST_F(SettingsCache, AnEmptyChosenFolderIsAdoptedAndClearedLikeOneTheAppMade) {
  const fs::path chosen = root.path() / "empty" / "QuorvelCache";
  fs::create_directories(chosen);
  // Choosing an existing empty folder marks it, so it can be cleared later like a folder the app
  // created.
  ASSERT_TRUE(call("set_settings_cache_path", {{"path", chosen.string()}}).ok());
  write(chosen / "later.log", "x\n");
  const auto cleared = call("clear_settings_cache");
  ASSERT_TRUE(cleared.ok()) << cleared.error();
  EXPECT_FALSE(fs::exists(chosen / "later.log"));
}

TEST_F(SettingsCache, AFolderThatIsNotAbsoluteOrNotUtf8IsRefusedWhenSetAndNothingIsMade) {
  ASSERT_TRUE(get_settings_cache_state(app).ok());
  const std::string before = read(config_file());
  const auto relative = call("set_settings_cache_path", {{"path", "relative/folder"}});
  ASSERT_FALSE(relative.ok());
  EXPECT_EQ(relative.error(), "The cache folder must be an absolute path: relative/folder");
  // The relative path is refused before anything is created, so no folder appears under the
  // working directory.
  EXPECT_FALSE(fs::exists("relative"));

  const fs::path not_text = root.path() / "caf\xE9";
  const auto lossy = set_settings_cache_path(app, not_text.string());
  ASSERT_FALSE(lossy.ok());
  // The message shows the invalid byte replaced by U+FFFD, with the cache name already joined.
  EXPECT_EQ(lossy.error(), "The cache folder name is not valid UTF-8: " + (root.path() / "caf\uFFFD").string() +
                               "/QuorvelCache");
  EXPECT_FALSE(fs::exists(not_text));
  EXPECT_EQ(read(config_file()), before);

  write(config_file(), R"({"path": "relative/folder"})");
  const auto remembered = call("get_settings_cache_state");
  ASSERT_FALSE(remembered.ok());
  // A relative path in the stored configuration is refused when read, not only when set.
  EXPECT_NE(remembered.error().find("`path` is not an absolute path"), std::string::npos) << remembered.error();
}

TEST_F(SettingsCache, ADefaultWhoseNameIsNotUtf8IsUsedButNeverWrittenLossily) {
  // A data folder whose name is not valid UTF-8 makes the default cache path non-UTF-8 too.
  app.data_dir = root.path() / "d\xFF";
  const auto state = get_settings_cache_state(app);
  ASSERT_TRUE(state.ok()) << state.error();
  EXPECT_TRUE(fs::exists(default_dir() / ".quorvel-cache-dir"));
  // The default is used and marked on disk, but no configuration is written because its path could
  // only be stored lossily.
  EXPECT_FALSE(fs::exists(config_file())) << "nothing lossy is remembered";
  EXPECT_TRUE(clear_settings_cache(app).ok());
}

TEST_F(SettingsCache, AMissingDirectoryMeasuresAsEmpty) {
  // A folder that does not exist gives zero counts rather than an error.
  const auto state = inspect_settings_cache_dir(root.path() / "absent");
  ASSERT_TRUE(state.ok());
  EXPECT_EQ(state.value().file_count, 0u);
}

TEST(SettingsCacheLines, CountsLinesAsTheSettingsPageShowsThem) {
  struct Case {
    std::string text;
    uint64_t lines;
  };
  // Each newline ends a line, and non-empty text after the last newline adds one more: "a" and
  // "a\n" both give 1, "\n\n" gives 2, and "\r\n" counts once. The two cases made of raw escaped
  // bytes expect 0.
  for (const auto& [text, lines] : std::vector<Case>{{"", 0},
                                                     {"a", 1},
                                                     {"a\n", 1},
                                                     {"a\nb", 2},
                                                     {"\n", 1},
                                                     {"\n\n", 2},
                                                     {"a\r\nb\r\n", 2},
                                                     {"提醒\n", 1},
                                                     {"\xc3\x28\n", 0},
                                                     {"\xed\xa0\x80\n", 0}}) {
    EXPECT_EQ(count_text_lines(text), lines) << ::testing::PrintToString(text);
  }
}

TEST(SettingsCachePaths, ReplacesBytesThatAreNotUtf8) {
  // Bytes that are not valid UTF-8 become the UTF-8 encoding of U+FFFD, while valid multibyte
  // names pass unchanged.
  EXPECT_EQ(path_text(fs::path("/tmp/caf\xe9/x")), "/tmp/caf\xEF\xBF\xBD/x");
  EXPECT_EQ(path_text(fs::path("/tmp/缓存")), "/tmp/缓存");
}

}  // namespace
}  // namespace quorvel::commands::settings_cache
