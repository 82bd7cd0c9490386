// Reads arbitrary text as the reminder state file. A state that reads must write back to text that
// reads as the same state, and that text must be the JSON library's own two-space dump of itself;
// nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/reminder/state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quorvel::commands::reminder;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = parse_native_reminder_state(text);
  if (!state) return 0;
  const std::string written = native_reminder_state_text(state.value());
  if (Json::parse(written).dump(2) != written) __builtin_trap();
  const auto again = parse_native_reminder_state(written);
  if (!again || again.value() != state.value()) __builtin_trap();
  return 0;
}
