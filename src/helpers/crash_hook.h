#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace quorvel::helpers::logging {

inline constexpr std::string_view kPanicTag = "panic";
inline constexpr std::string_view kRuntimeTag = "runtime";

// "[<epoch seconds>][<tag>] <message>\n"
std::string emergency_log_line(int64_t epoch_seconds, std::string_view tag, std::string_view message);

// LOCALAPPDATA/com.orvan.quorvel.tandrel/logs/startup-emergency.log, or nothing when LOCALAPPDATA
// is not set.
std::optional<std::filesystem::path> emergency_log_path();

// Appends one line to the emergency log; silently gives up at the first failing step.
void append_emergency_log(std::string_view tag, std::string_view message);

// Routes std::terminate and fatal signals to the emergency log with the "panic" tag. The previous
// handlers are discarded, so nothing is printed to standard error.
void install_panic_hook();

// Ends the process as a fatal failure carrying `message`; the crash hook records it.
[[noreturn]] void fatal(std::string_view message, std::source_location location = std::source_location::current());

}  // namespace quorvel::helpers::logging
