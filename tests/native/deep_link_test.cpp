/*
 * Checks scheme registration on the freedesktop layout and reading launch arguments.
 * register_scheme_handler writes a desktop entry under HOME/.local/share/applications whose Exec
 * ends in %u and whose MimeType names the scheme's x-scheme-handler type. It then makes that entry
 * the scheme's default in HOME/.config/mimeapps.list, keeping every other line there. The
 * fixture's lookup resolves only HOME, pointing at a temporary folder. A repeat registration that
 * finds everything in place leaves the file untouched.
 */
#include "facilities/deep_link.h"

#include <gtest/gtest.h>

#include <fstream>

#include "facilities/desktop_entry.h"
#include "fake_shell.h"
#include "helpers/atomic_file.h"

namespace quorvel::facilities {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;

class SchemeRegistration : public ::testing::Test {
 protected:
  std::optional<std::string> lookup(const std::string& name) const {
    if (name == "HOME") return home.path().string();
    return std::nullopt;
  }
  Result<void> register_handler() {
    // The lambda captures this so the lookup sees the fixture's own temporary home.
    return register_scheme_handler({"quorvel", "Quorvel", "com.orvan.quorvel.tandrel", "/opt/quorvel/quorvel"},
                                   [this](const std::string& name) { return lookup(name); });
  }
  fs::path entry() const { return home.path() / ".local/share/applications/com.orvan.quorvel.tandrel.desktop"; }
  fs::path mimeapps() const { return home.path() / ".config/mimeapps.list"; }
  std::string read(const fs::path& file) const { return helpers::read_text_file(file).value(); }

  TemporaryDirectory home;
};

TEST_F(SchemeRegistration, WritesAHandlerEntryAndMakesItTheSchemesDefault) {
  ASSERT_TRUE(register_handler().ok());
  const std::string text = read(entry());
  // %u is the desktop-entry field code for the URL being opened. The path has no reserved
  // characters, so it needs no quotes.
  EXPECT_EQ(desktop_entry_value(text, "Exec"), "/opt/quorvel/quorvel %u");
  EXPECT_EQ(desktop_entry_value(text, "MimeType"), "x-scheme-handler/quorvel;");
  // With no mimeapps.list yet, the new file holds only the defaults group and its one line.
  EXPECT_EQ(read(mimeapps()), "[Default Applications]\nx-scheme-handler/quorvel=com.orvan.quorvel.tandrel.desktop\n");
}

TEST_F(SchemeRegistration, KeepsEveryOtherAssociationAndReplacesAnOldDefault) {
  fs::create_directories(mimeapps().parent_path());
  std::ofstream(mimeapps()) << "[Added Associations]\ntext/plain=editor.desktop;\n\n"
                               "[Default Applications]\nx-scheme-handler/quorvel=old.desktop\n"
                               "text/html=browser.desktop\n";
  ASSERT_TRUE(register_handler().ok());
  // The old default for the scheme is replaced in its own line, while the other group, the blank
  // line and the text/html line stay in place.
  EXPECT_EQ(read(mimeapps()),
            "[Added Associations]\ntext/plain=editor.desktop;\n\n"
            "[Default Applications]\nx-scheme-handler/quorvel=com.orvan.quorvel.tandrel.desktop\n"
            "text/html=browser.desktop\n");
  // A second start finds everything in place and leaves it as it is.
  const auto written = fs::last_write_time(mimeapps());
  ASSERT_TRUE(register_handler().ok());
  // An unchanged modification time shows the second registration did not write the file at all.
  EXPECT_EQ(fs::last_write_time(mimeapps()), written);
}

TEST_F(SchemeRegistration, AddsTheDefaultsGroupAfterOtherGroups) {
  fs::create_directories(mimeapps().parent_path());
  std::ofstream(mimeapps()) << "[Added Associations]\ntext/plain=editor.desktop;\n";
  ASSERT_TRUE(register_handler().ok());
  // Without a defaults group, one is appended after a blank line following the last existing
  // group.
  EXPECT_EQ(read(mimeapps()),
            "[Added Associations]\ntext/plain=editor.desktop;\n\n"
            "[Default Applications]\nx-scheme-handler/quorvel=com.orvan.quorvel.tandrel.desktop\n");
}

TEST(LaunchArguments, AreReadWithoutTheProgram) {
  const auto arguments = process_launch_arguments();
  // The test binary runs with the arguments ctest gave it; none of them is the binary itself.
  for (const auto& argument : arguments) EXPECT_EQ(argument.find("quorvel_native_tests"), std::string::npos);
}

}  // namespace
}  // namespace quorvel::facilities
