/*
 * Records fatal failures to an emergency log file under LOCALAPPDATA and ends the process.
 * install_panic_hook sets a terminate handler, which describes the uncaught exception, and
 * handlers for crash signals, which write a fixed-format line using preallocated buffers only. The
 * hook must be installed before a crash for the signal log path to be ready. fatal and the
 * terminate path share record_panic_and_exit, which appends, flushes and exits.
 */
#include "helpers/crash_hook.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <system_error>

#include "helpers/logging.h"

namespace quorvel::helpers::logging {
namespace {

constexpr const char* kIdentifier = "com.orvan.quorvel.tandrel";

int64_t epoch_seconds_now() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds < 0 ? 0 : seconds;
}

void append_line(const std::filesystem::path& path, const std::string& line) {
  std::error_code error;
  // Missing folders are created first; any failure to create or open drops the line without a
  // report.
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return;
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor < 0) return;
  // One write per line, so that lines from different threads never mix.
  [[maybe_unused]] const ssize_t ignored = ::write(descriptor, line.data(), line.size());
  ::close(descriptor);
}

// The signal path may not allocate, so the log path is prepared when the hook is installed.
constexpr std::size_t kPathCapacity = 4096;
char signal_log_path[kPathCapacity] = {};

// Copies until the text ends or only the terminator's byte is left, so output is cut rather than
// overrun, and it always ends with a NUL.
std::size_t append_text(char* buffer, std::size_t used, std::size_t capacity, const char* text) {
  while (*text != '\0' && used + 1 < capacity) buffer[used++] = *text++;
  buffer[used] = '\0';
  return used;
}

std::size_t append_number(char* buffer, std::size_t used, std::size_t capacity, int64_t value) {
  char digits[24];
  std::size_t count = 0;
  // Digits come out lowest first and are copied back in reverse: 1234 is stored as "4321" and
  // written "1234", and 0 still yields "0".
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && count < sizeof digits);
  while (count > 0 && used + 1 < capacity) buffer[used++] = digits[--count];
  buffer[used] = '\0';
  return used;
}

const char* signal_name(int signal_number) {
  switch (signal_number) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Async-signal-safe: only mkdir, open, write, close and time.
void on_fatal_signal(int signal_number) {
  if (signal_log_path[0] != '\0') {
    char folder[kPathCapacity];
    std::size_t length = append_text(folder, 0, kPathCapacity, signal_log_path);
    // Each '/' after the first character is cut in turn to mkdir that ancestor; mkdir on an
    // existing folder just fails, and that is ignored.
    for (std::size_t index = 1; index < length; ++index) {
      if (folder[index] != '/') continue;
      folder[index] = '\0';
      ::mkdir(folder, 0777);
      folder[index] = '/';
    }
    char line[256];
    const int64_t now = ::time(nullptr);
    std::size_t used = append_text(line, 0, sizeof line, "[");
    used = append_number(line, used, sizeof line, now < 0 ? 0 : now);
    used = append_text(line, used, sizeof line, "][panic] fatal signal ");
    used = append_text(line, used, sizeof line, signal_name(signal_number));
    used = append_text(line, used, sizeof line, "\n");
    const int descriptor = ::open(signal_log_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      [[maybe_unused]] const ssize_t ignored = ::write(descriptor, line, used);
      ::close(descriptor);
    }
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

std::string describe_current_exception() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return "terminate called without an active exception";
  try {
    // Rethrowing is the only way to learn the exception's type and message.
    std::rethrow_exception(current);
  } catch (const std::exception& failure) {
    return std::string("uncaught exception: ") + failure.what();
  } catch (...) {
    return "uncaught exception of unknown type";
  }
}

[[noreturn]] void record_panic_and_exit(const std::string& description) {
  append_emergency_log(kPanicTag, description);
  flush();
  // _Exit runs no destructors or atexit handlers, which is why flush is called before it.
  std::_Exit(101);
}

void on_terminate() { record_panic_and_exit(describe_current_exception()); }

}  // namespace

std::string emergency_log_line(int64_t epoch_seconds, std::string_view tag, std::string_view message) {
  // For example, (1700, "panic", "boom") gives "[1700][panic] boom\n", and negative times print as
  // 0.
  std::string line = "[" + std::to_string(epoch_seconds < 0 ? 0 : epoch_seconds) + "][";
  line.append(tag);
  line.append("] ");
  line.append(message);
  line.push_back('\n');
  return line;
}

std::optional<std::filesystem::path> emergency_log_path() {
  const char* base = std::getenv("LOCALAPPDATA");
  // Without LOCALAPPDATA there is no log path, and every emergency message is dropped.
  if (base == nullptr) return std::nullopt;
  return std::filesystem::path(base) / kIdentifier / "logs" / "startup-emergency.log";
}

void append_emergency_log(std::string_view tag, std::string_view message) {
  const auto path = emergency_log_path();
  if (!path) return;
  append_line(*path, emergency_log_line(epoch_seconds_now(), tag, message));
}

void install_panic_hook() {
  std::set_terminate(on_terminate);
  signal_log_path[0] = '\0';
  // A path too long for the fixed buffer leaves it empty, so the signal handler only re-raises.
  if (const auto path = emergency_log_path(); path && path->string().size() < kPathCapacity) {
    append_text(signal_log_path, 0, kPathCapacity, path->c_str());
  }
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action on entry, so a second fault inside the handler ends
  // the process instead of recursing.
  action.sa_flags = SA_RESETHAND;
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    ::sigaction(signal_number, &action, nullptr);
  }
}

void fatal(std::string_view message, std::source_location location) {
  std::string description = "panicked at ";
  description += location.file_name();
  // The message reads like "panicked at src/a.cpp:12:5: message".
  description += ":" + std::to_string(location.line()) + ":" + std::to_string(location.column()) + ": ";
  description.append(message);
  record_panic_and_exit(description);
}

}  // namespace quorvel::helpers::logging
