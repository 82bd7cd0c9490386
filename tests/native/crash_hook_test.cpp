/*
 * Checks the emergency log and the panic hook. emergency_log_line formats one line as a bracketed
 * timestamp and kind, then the message. emergency_log_path places the file in the application id's
 * logs folder under LOCALAPPDATA, or gives none when that variable is unset, and
 * append_emergency_log adds one line, creating folders as needed. In each death test the child
 * calls install_panic_hook first; after that an uncaught exception, fatal() or a fatal signal each
 * leave exactly one panic line.
 */
#include "helpers/crash_hook.h"

#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include "fake_shell.h"
#include "helpers/atomic_file.h"

namespace quorvel::helpers::logging {
namespace {

using testing::ScopedEnvironment;
using testing::TemporaryDirectory;

std::filesystem::path log_under(const TemporaryDirectory& folder) {
  return folder.path() / "com.orvan.quorvel.tandrel" / "logs" / "startup-emergency.log";
}

TEST(EmergencyLog, LineFormat) {
  EXPECT_EQ(emergency_log_line(1765800000, "panic", "boom"), "[1765800000][panic] boom\n");
  // A negative timestamp is clamped to 0, so -5 prints as [0].
  EXPECT_EQ(emergency_log_line(-5, "runtime", "before the epoch"), "[0][runtime] before the epoch\n");
}

TEST(EmergencyLog, WritesNothingWithoutLocalAppData) {
  ScopedEnvironment unset("LOCALAPPDATA", std::nullopt);
  EXPECT_FALSE(emergency_log_path().has_value());
  // With no path the line is dropped silently instead of raising an error.
  append_emergency_log("runtime", "lost on purpose");  // must not fail or create anything
}

TEST(EmergencyLog, AppendsOneLinePerFailureCreatingFolders) {
  TemporaryDirectory folder;
  ScopedEnvironment set("LOCALAPPDATA", folder.path().string());
  EXPECT_EQ(emergency_log_path(), log_under(folder));
  append_emergency_log("runtime", "tray host missing");
  append_emergency_log("panic", "second failure");

  const auto text = read_text_file(log_under(folder));
  ASSERT_TRUE(text.ok()) << text.error();
  // Timestamps come from the clock, so they are matched as digits. The two lines appear in call
  // order, each ending in a newline.
  EXPECT_TRUE(std::regex_match(text.value(),
                               std::regex(R"(\[\d+\]\[runtime\] tray host missing\n\[\d+\]\[panic\] second failure\n)")))
      << text.value();
}

TEST(CrashHookDeathTest, UncaughtExceptionLeavesAPanicLine) {
  TemporaryDirectory folder;
  ScopedEnvironment set("LOCALAPPDATA", folder.path().string());
  // EXPECT_EXIT runs the block in a child process, so the hook and exit code 101 affect only the
  // child. The parent then reads the log the child wrote.
  EXPECT_EXIT(
      {
        install_panic_hook();
        try {
          throw std::runtime_error("setup failed: no tray");
        } catch (...) {
          // Terminating inside the catch keeps the exception current, and its message reaches the
          // line after the "uncaught exception: " prefix.
          std::terminate();
        }
      },
      ::testing::ExitedWithCode(101), "");
  const auto text = read_text_file(log_under(folder));
  ASSERT_TRUE(text.ok());
  EXPECT_TRUE(std::regex_match(text.value(),
                               std::regex(R"(\[\d+\]\[panic\] uncaught exception: setup failed: no tray\n)")))
      << text.value();
}

TEST(CrashHookDeathTest, FatalFailureCarriesItsMessageAndLocation) {
  TemporaryDirectory folder;
  ScopedEnvironment set("LOCALAPPDATA", folder.path().string());
  EXPECT_EXIT(
      {
        install_panic_hook();
        fatal("tray icon could not be created");
      },
      ::testing::ExitedWithCode(101), "");
  const auto text = read_text_file(log_under(folder));
  ASSERT_TRUE(text.ok());
  // fatal records its caller's file, line and column, so the line names this test file before the
  // message.
  EXPECT_TRUE(std::regex_match(
      text.value(), std::regex(R"(\[\d+\]\[panic\] panicked at .*crash_hook_test\.cpp:\d+:\d+: tray icon could not be created\n)")))
      << text.value();
}

TEST(CrashHookDeathTest, FatalSignalLeavesAPanicLine) {
  TemporaryDirectory folder;
  ScopedEnvironment set("LOCALAPPDATA", folder.path().string());
  EXPECT_EXIT(
      {
        install_panic_hook();
        std::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  const auto text = read_text_file(log_under(folder));
  ASSERT_TRUE(text.ok());
  EXPECT_TRUE(std::regex_match(text.value(), std::regex(R"(\[\d+\]\[panic\] fatal signal SIGSEGV\n)"))) << text.value();
}

}  // namespace
}  // namespace quorvel::helpers::logging
