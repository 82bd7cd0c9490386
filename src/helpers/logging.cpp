/*
 * Keeps one process-wide rotating log file and hands out one spdlog logger per target, all writing
 * through the same shared sink. init_log_file creates the directory, builds the sink with its
 * pattern and replaces any earlier sink. write then finds or creates the target's logger under the
 * shared mutex. Until init_log_file succeeds, or after shutdown, there is no sink and records are
 * dropped; enabled, flush and shutdown read or reset the same state under that mutex.
 */
#include "helpers/logging.h"

#include <map>
#include <memory>
#include <mutex>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

namespace quorvel::helpers::logging {
namespace {

// The final return is reached only for a value outside the four enumerators.
spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warning: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

// One sink shared by one logger per target, so that the target shows as the logger's name.
struct LogFile {
  std::mutex mutex;
  std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> sink;
  Level minimum = Level::Info;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
};

// A function-local static, so the shared state exists on first use whatever order other files
// initialise in.
LogFile& log_file() {
  static LogFile instance;
  return instance;
}

// Answers nullptr when there is no sink, which makes write drop the record. The std::less<>
// comparator lets find take the string_view without building a string. A cached logger keeps the
// level it was created with, which is why init_log_file clears the cache.
std::shared_ptr<spdlog::logger> logger_for(std::string_view target) {
  LogFile& file = log_file();
  std::lock_guard lock(file.mutex);
  if (!file.sink) return nullptr;
  if (const auto found = file.loggers.find(target); found != file.loggers.end()) return found->second;
  auto logger = std::make_shared<spdlog::logger>(std::string(target), file.sink);
  logger->set_level(to_spdlog(file.minimum));
  // Records are few; each reaches the file at once, so a crash right after one does not lose it.
  logger->flush_on(spdlog::level::trace);
  file.loggers.emplace(std::string(target), logger);
  return logger;
}

}  // namespace

Result<void> init_log_file(const std::filesystem::path& directory, const LogSettings& settings) {
  std::error_code error;
  // create_directories also succeeds when the directory already exists; this overload reports
  // failure through the error_code instead of throwing.
  std::filesystem::create_directories(directory, error);
  if (error) return fail("failed to create log directory " + directory.string() + ": " + error.message());
  // spdlog reports a file it cannot open by throwing spdlog_ex, turned here into a failed Result.
  try {
    auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        (directory / settings.file_name).string(), settings.max_file_bytes, settings.max_rotated_files);
    // Local time stamps, then the target, the level and the message.
    sink->set_formatter(std::make_unique<spdlog::pattern_formatter>("[%Y-%m-%d][%H:%M:%S.%e][%n][%l] %v",
                                                                    spdlog::pattern_time_type::local));
    // The sink is built before the lock is taken, so only the swap happens under it.
    LogFile& file = log_file();
    std::lock_guard lock(file.mutex);
    file.sink = std::move(sink);
    file.minimum = settings.minimum_level;
    // Cached loggers still hold the old sink and level; dropping them makes logger_for build new
    // ones.
    file.loggers.clear();
  } catch (const spdlog::spdlog_ex& failure) {
    return fail(failure.what());
  }
  return {};
}

// False before init and after shutdown. The comparison relies on declaration order: with minimum
// Info, Debug gives false and Warning gives true.
bool enabled(Level level) {
  LogFile& file = log_file();
  std::lock_guard lock(file.mutex);
  return file.sink && level >= file.minimum;
}

void write(Level level, std::string_view target, std::string_view message) {
  // The logger's own level filters the record; a null logger means there is no file.
  if (auto logger = logger_for(target)) logger->log(to_spdlog(level), message);
}

void flush() {
  LogFile& file = log_file();
  std::lock_guard lock(file.mutex);
  if (file.sink) file.sink->flush();
}

// Flushes before dropping the sink so buffered records reach the file; loggers are cleared too
// because each one holds the sink.
void shutdown() {
  LogFile& file = log_file();
  std::lock_guard lock(file.mutex);
  if (file.sink) file.sink->flush();
  file.loggers.clear();
  file.sink.reset();
}

}  // namespace quorvel::helpers::logging
