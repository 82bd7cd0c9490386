/*
 * Exercises the autostart facility on two back ends. The XDG back end writes a desktop entry into
 * the autostart folder under the config home. The launch-agent back end writes a property list
 * under Library/LaunchAgents. Each back end is built for one AutostartProgram (display name,
 * application id, executable path) and offers enable, disable and is_enabled, each returning a
 * result whose error text the tests check. The XdgAutostart fixture points HOME at a temporary
 * folder and unsets XDG_CONFIG_HOME, so entries land in that folder's .config/autostart. The last
 * test checks how desktop_exec_value quotes Exec lines.
 */
#include "facilities/autostart.h"

#include <gtest/gtest.h>

#include <fstream>

#include "facilities/desktop_entry.h"
#include "fake_shell.h"
#include "helpers/atomic_file.h"

namespace quorvel::facilities {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;
using testing::TemporaryDirectory;

// The executable path holds a space, so the Exec value written on enable must come out quoted.
const AutostartProgram kProgram{"Quorvel", "com.orvan.quorvel.tandrel", "/opt/Quorvel Apps/bin/quorvel"};

std::string read(const fs::path& file) { return helpers::read_text_file(file).value(); }

class XdgAutostart : public ::testing::Test {
 protected:
  TemporaryDirectory home;
  // Members are built in declaration order, so home exists before its path is put into HOME.
  ScopedEnvironment home_variable{"HOME", home.path().string()};
  // Unsetting XDG_CONFIG_HOME makes the entry fall back to HOME/.config, which is where entry()
  // looks.
  ScopedEnvironment config_variable{"XDG_CONFIG_HOME", std::nullopt};
  // The entry file is named after the application id, not the display name.
  fs::path entry() const { return home.path() / ".config" / "autostart" / "com.orvan.quorvel.tandrel.desktop"; }
};

TEST_F(XdgAutostart, EnableWritesAnAutostartEntryForTheExecutable) {
  auto autostart = platform_autostart(kProgram);
  EXPECT_FALSE(autostart->is_enabled().value());
  ASSERT_TRUE(autostart->enable().ok());
  EXPECT_TRUE(autostart->is_enabled().value());
  const std::string text = read(entry());
  EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\n")) << text;
  EXPECT_EQ(desktop_entry_value(text, "Name"), "Quorvel");
  // The whole path is wrapped in double quotes because of its space, as in the DesktopExec cases
  // below.
  EXPECT_EQ(desktop_entry_value(text, "Exec"), "\"/opt/Quorvel Apps/bin/quorvel\"");
  EXPECT_EQ(desktop_entry_value(text, "Terminal"), "false");
  // Enabling twice leaves one entry, unchanged.
  ASSERT_TRUE(autostart->enable().ok());
  EXPECT_EQ(read(entry()), text);
  // Counting the autostart folder's entries shows that a second enable neither adds a file nor
  // leaves a temporary one behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry().parent_path()), fs::directory_iterator()), 1);
}

TEST_F(XdgAutostart, DisableRemovesTheEntryAndIsHarmlessWhenThereIsNone) {
  auto autostart = platform_autostart(kProgram);
  // Disabling before anything was enabled must still succeed, so a missing entry counts as already
  // disabled.
  ASSERT_TRUE(autostart->disable().ok());
  ASSERT_TRUE(autostart->enable().ok());
  ASSERT_TRUE(autostart->disable().ok());
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_FALSE(autostart->is_enabled().value());
}

TEST_F(XdgAutostart, FollowsXdgConfigHomeWhenItIsAbsolute) {
  const fs::path config = home.path() / "elsewhere";
  {
    ScopedEnvironment absolute("XDG_CONFIG_HOME", config.string());
    ASSERT_TRUE(platform_autostart(kProgram)->enable().ok());
    EXPECT_TRUE(fs::exists(config / "autostart" / "com.orvan.quorvel.tandrel.desktop"));
  }
  // A relative XDG_CONFIG_HOME is ignored, and the entry goes under HOME/.config again, which
  // entry() checks.
  ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/config");
  ASSERT_TRUE(platform_autostart(kProgram)->enable().ok());
  EXPECT_TRUE(fs::exists(entry()));
}

TEST_F(XdgAutostart, AnEntryTheUserHidIsDisabled) {
  fs::create_directories(entry().parent_path());
  // Either line inside the [Desktop Entry] group makes is_enabled report false even though the
  // file exists.
  for (const std::string line : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
    std::ofstream(entry()) << "[Desktop Entry]\nType=Application\nExec=quorvel\n" << line << "\n";
    EXPECT_FALSE(platform_autostart(kProgram)->is_enabled().value()) << line;
  }
  // Hidden=true under another group does not count, so only keys of the [Desktop Entry] group
  // decide.
  std::ofstream(entry()) << "[Desktop Entry]\nExec=quorvel\n[Other Group]\nHidden=true\n";
  EXPECT_TRUE(platform_autostart(kProgram)->is_enabled().value());
}

TEST_F(XdgAutostart, WithoutAHomeEveryOperationFailsClearly) {
  ScopedEnvironment no_home("HOME", std::nullopt);
  auto autostart = platform_autostart(kProgram);
  // With HOME unset and XDG_CONFIG_HOME unset by the fixture, enable and disable fail with the
  // same message, and is_enabled returns an error rather than false.
  for (const auto& error : {autostart->enable().error(), autostart->disable().error()}) {
    EXPECT_EQ(error, "cannot resolve the autostart folder: home directory is not available");
  }
  EXPECT_FALSE(autostart->is_enabled().ok());
}

TEST_F(XdgAutostart, AFolderInTheWayFailsEnableAndKeepsItsContent) {
  fs::create_directories(home.path() / ".config");
  // A regular file named autostart stands where the folder should be. Enable must fail without
  // overwriting that file.
  std::ofstream(home.path() / ".config" / "autostart") << "not a folder";
  const auto enabled = platform_autostart(kProgram)->enable();
  ASSERT_FALSE(enabled.ok());
  EXPECT_EQ(read(home.path() / ".config" / "autostart"), "not a folder");
}

TEST(LaunchAgentAutostart, WritesAPerUserLaunchAgentThatRunsAtLoad) {
  TemporaryDirectory home;
  // The launch-agent back end reads its environment through this lookup instead of the process
  // environment, so only HOME resolves.
  const auto environment = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "HOME") return home.path().string();
    return std::nullopt;
  };
  auto autostart =
      launch_agent_autostart({"Quorvel", "com.orvan.quorvel.tandrel", "/Apps/Q&A.app/quorvel"}, environment);
  ASSERT_TRUE(autostart->enable().ok());
  const fs::path plist = home.path() / "Library" / "LaunchAgents" / "com.orvan.quorvel.tandrel.plist";
  const std::string text = read(plist);
  EXPECT_NE(text.find("<key>Label</key>\n  <string>com.orvan.quorvel.tandrel</string>"), std::string::npos);
  // The program arguments array holds the one executable, with its ampersand written as &amp;
  // because the property list is XML.
  EXPECT_NE(text.find("<array>\n    <string>/Apps/Q&amp;A.app/quorvel</string>\n  </array>"), std::string::npos)
      << text;
  EXPECT_NE(text.find("<key>RunAtLoad</key>\n  <true/>"), std::string::npos);
  EXPECT_TRUE(autostart->is_enabled().value());
  ASSERT_TRUE(autostart->disable().ok());
  EXPECT_FALSE(autostart->is_enabled().value());
}

TEST(DesktopExec, QuotesReservedCharactersAndDoublesPercentSigns) {
  struct Case {
    std::vector<std::string> arguments;
    std::string value;
  };
  // Traced through the cases: a plain path stays bare, and a space forces double quotes. Inside
  // quotes, a $ or " gets two backslashes before it and a single backslash becomes four. A %
  // becomes %% without quoting, an empty argument becomes "", and arguments are joined by one
  // space.
  for (const auto& [arguments, value] : std::vector<Case>{
           {{"/usr/bin/quorvel"}, "/usr/bin/quorvel"},
           {{"/opt/my app/quorvel"}, "\"/opt/my app/quorvel\""},
           {{"/opt/$HOME/q"}, "\"/opt/\\\\$HOME/q\""},
           {{"/opt/100%/q"}, "/opt/100%%/q"},
           {{"/opt/a\"b/q"}, "\"/opt/a\\\\\"b/q\""},
           {{"/opt/back\\slash"}, "\"/opt/back\\\\\\\\slash\""},
           {{"/bin/q", ""}, "/bin/q \"\""},
       }) {
    EXPECT_EQ(desktop_exec_value(arguments), value) << arguments.front();
  }
}

}  // namespace
}  // namespace quorvel::facilities
