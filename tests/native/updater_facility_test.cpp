/*
 * Checks the updater facility commands against settings that carry no usable update key. Install
 * refuses any version without a verified download, download stops at verification, and closing a
 * version that is not held does nothing. Callers outside the app are refused.
 */
#include "commands/updater/updater_facility.h"

#include <gtest/gtest.h>

#include "command_call.h"
#include "commands/dispatcher.h"
#include "fake_shell.h"

namespace quorvel::commands::updater {
namespace {

using testing::FakeApp;
using testing::call_command;

class UpdaterFacility : public ::testing::Test {
 protected:
  UpdaterFacility() { register_facility_commands(dispatcher, UpdaterSettings{"http://127.0.0.1:9/update/latest.json", "", "0.3.1", "linux-x86_64"}); }

  FakeApp app;
  CommandDispatcher dispatcher;
};

// Download fails before any package is kept, so the second install is refused with the same text
// as the first.
TEST_F(UpdaterFacility, InstallsOnlyAPackageThatWasDownloadedAndVerified) {
  const auto install = call_command(dispatcher, app, "updater:install", {{"version", "0.3.2"}});
  EXPECT_EQ(install.error(), "no verified download of version 0.3.2 to install");
  const auto download = call_command(dispatcher, app, "updater:download", {{"version", "0.3.2"}});
  EXPECT_EQ(download.error(), "no update public key is configured, so no update can be verified");
  EXPECT_EQ(call_command(dispatcher, app, "updater:install", {{"version", "0.3.2"}}).error(),
            "no verified download of version 0.3.2 to install");
}

TEST_F(UpdaterFacility, ReleasingAVersionThatIsNotHeldChangesNothing) {
  EXPECT_EQ(call_command(dispatcher, app, "updater:close", {{"version", "0.3.2"}}).value(), nullptr);
  EXPECT_FALSE(call_command(dispatcher, app, "updater:close", {}).ok());
}

TEST_F(UpdaterFacility, AWindowOutsideTheAppMayNotUseIt) {
  // The caller label "outsider" names no window of the app, so each of the three commands must
  // fail.
  for (const char* command : {"updater:download", "updater:install", "updater:close"}) {
    EXPECT_FALSE(call_command(dispatcher, app, command, {{"version", "0.3.2"}}, "outsider").ok()) << command;
  }
}

}  // namespace
}  // namespace quorvel::commands::updater
