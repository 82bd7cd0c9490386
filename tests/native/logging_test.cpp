/*
 * Checks the log facility through LogCapture, which points it at a temporary folder for one test
 * and flushes before reading the log file back. The tests pin the default settings and the line
 * format: bracketed date, time with milliseconds, target and level name, then the message. They
 * also cover the minimum-level filter, size-based rotation that keeps a bounded number of rotated
 * files, and logging after shutdown, which must be dropped.
 */
#include "helpers/logging.h"

#include <gtest/gtest.h>

#include <regex>

#include "log_capture.h"

namespace quorvel::helpers::logging {
namespace {

using testing::LogCapture;

TEST(LogSettings, DefaultsMatchTheProductLog) {
  const LogSettings settings;
  EXPECT_EQ(settings.file_name, "quorvel.log");
  EXPECT_EQ(settings.max_file_bytes, 2'000'000u);
  EXPECT_EQ(settings.max_rotated_files, 5u);
  EXPECT_EQ(settings.minimum_level, Level::Info);
}

// With the default minimum level of Info, the debug record is filtered out and enabled() agrees;
// warn writes the level name as warning.
TEST(LogFile, WritesInfoAndAboveWithTargetAndLevelButDropsDebug) {
  LogCapture capture;
  debug(kReminderTarget, "[task-reminder] debug detail");
  info(kAppTarget, "[frontend-debug] today:open");
  warn(kUpdaterTarget, "[auto-update] slow manifest");
  error(kTrayTarget, "[tray] show main window failed: gone");

  const std::string text = capture.text();
  EXPECT_EQ(text.find("debug detail"), std::string::npos);
  EXPECT_TRUE(std::regex_search(
      text, std::regex(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\.\d{3}\]\[quorvel_tandrel_lib::commands::app\]\[info\] \[frontend-debug\] today:open)")))
      << text;
  EXPECT_NE(text.find("[quorvel_tandrel_lib::commands::updater][warning] [auto-update] slow manifest"), std::string::npos);
  EXPECT_NE(text.find("[quorvel_tandrel_lib::commands::tray][error] [tray] show main window failed: gone"),
            std::string::npos);
  EXPECT_FALSE(enabled(Level::Debug));
  EXPECT_TRUE(enabled(Level::Info));
}

TEST(LogFile, RotatesAtTheSizeLimitAndKeepsOnlyTheNewestRotatedFiles) {
  LogSettings settings;
  settings.max_file_bytes = 400;
  settings.max_rotated_files = 2;
  LogCapture capture(settings);
  // Sixty records overrun a 400-byte limit repeatedly, so the log rotates more than once and, with
  // two kept, only .1 and .2 may remain beside the live file.
  for (int record = 0; record < 60; ++record) info(kLibTarget, "[window] record number " + std::to_string(record));
  flush();

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(capture.folder())) {
    names.push_back(entry.path().filename().string());
    // The extra 200 bytes leave room for a file to pass the limit by the record that crosses it.
    EXPECT_LE(std::filesystem::file_size(entry.path()), 400u + 200u) << entry.path();
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"quorvel.1.log", "quorvel.2.log", "quorvel.log"}));
  // The last record must land in the live file, not in a rotated one.
  EXPECT_NE(capture.text().find("record number 59"), std::string::npos);
}

TEST(LogFile, DropsRecordsBeforeItIsConfigured) {
  shutdown();
  EXPECT_FALSE(enabled(Level::Error));
  error(kLibTarget, "nowhere to go");  // must not crash
}

}  // namespace
}  // namespace quorvel::helpers::logging
