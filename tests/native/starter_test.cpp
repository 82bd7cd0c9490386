/*
 * Tests first-start autostart setup. init_autostart enables autostart only when the .init marker
 * is absent from the data folder, then writes the marker with "1", and logs each outcome under the
 * starter target. The fake app records every autostart change in order, and the log capture
 * collects the formatted lines that logged() searches.
 */
#include "commands/starter.h"

#include <gtest/gtest.h>

#include "fake_shell.h"
#include "helpers/atomic_file.h"
#include "log_capture.h"

namespace quorvel::commands::starter {
namespace {

namespace fs = std::filesystem;
using testing::FakeApp;
using testing::LogCapture;

// Lines are matched as target, bracketed level and message, so a message logged at the wrong level
// does not match.
constexpr std::string_view kTarget = "[quorvel_tandrel_lib::commands::starter]";

bool logged(const LogCapture& capture, std::string_view level, std::string_view message) {
  return capture.text().find(std::string(kTarget) + "[" + std::string(level) + "] " + std::string(message)) !=
         std::string::npos;
}

class InitAutostart : public ::testing::Test {
 protected:
  // The data folder sits under the capture's folder, so each test starts without a marker.
  InitAutostart() { app.data_dir = capture.folder() / "data" / "com.orvan.quorvel.tandrel"; }
  fs::path marker() const { return app.data_dir / ".init"; }

  LogCapture capture;
  FakeApp app;
};

TEST_F(InitAutostart, TheFirstStartEnablesAutostartAndWritesTheMarker) {
  init_autostart(app);
  EXPECT_EQ(app.desktop.autostart.changes, std::vector<bool>{true});
  EXPECT_TRUE(app.desktop.autostart.enabled);
  EXPECT_EQ(helpers::read_text_file(marker()).value(), "1");
  EXPECT_TRUE(logged(capture, "info", "[autostart] first install detected, enabling autostart by default"));
}

TEST_F(InitAutostart, TheSecondStartLeavesTheUsersChoiceAlone) {
  init_autostart(app);
  // Turning autostart off through the fake stands for the user's own choice, which the second run
  // must keep.
  ASSERT_TRUE(app.desktop.autostart.disable().ok());  // the user turned it off in the settings
  app.desktop.autostart.changes.clear();
  init_autostart(app);
  EXPECT_TRUE(app.desktop.autostart.changes.empty());
  EXPECT_FALSE(app.desktop.autostart.enabled);
  EXPECT_TRUE(logged(capture, "info", "[autostart] init marker exists, skipping first-install autostart"));
}

TEST_F(InitAutostart, TheMarkerIsWrittenEvenWhenEnablingFails) {
  app.desktop.autostart.failure = "login items are locked";
  init_autostart(app);
  EXPECT_TRUE(logged(capture, "error", "[autostart] first-install enable failed: login items are locked"));
  // The marker is written even though enabling failed, so the failing enable is not retried on
  // later starts.
  EXPECT_EQ(helpers::read_text_file(marker()).value(), "1");
  app.desktop.autostart.changes.clear();
  init_autostart(app);
  EXPECT_TRUE(app.desktop.autostart.changes.empty()) << "enabling is tried on the first run only";
}

TEST_F(InitAutostart, RemovingTheMarkerMakesTheNextStartEnableAgain) {
  init_autostart(app);
  fs::remove(marker());
  app.desktop.autostart.enabled = false;
  init_autostart(app);
  EXPECT_TRUE(app.desktop.autostart.enabled);
}

TEST_F(InitAutostart, AnUnusableDataDirectoryIsLoggedAndAutostartIsNotTouched) {
  fs::create_directories(app.data_dir.parent_path());
  // A file in the data folder's place makes folder creation fail, so the marker path cannot be
  // resolved and autostart is left untouched.
  ASSERT_TRUE(helpers::write_file_atomically(app.data_dir, "a file where the folder should be").ok());
  init_autostart(app);
  EXPECT_TRUE(app.desktop.autostart.changes.empty());
  EXPECT_TRUE(logged(capture, "error", "[autostart] failed to resolve init marker path: failed to create "));
}

}  // namespace
}  // namespace quorvel::commands::starter
