// Reads arbitrary text as "settings-cache.json". A path that reads is absolute or empty, and the
// folder it leads to is one the cache rules can name; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/settings_cache/directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quorvel::commands::settings_cache;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto chosen = parse_settings_cache_config(text, "settings-cache.json");
  if (!chosen) return 0;
  if (!chosen.value().empty() && !chosen.value().is_absolute()) __builtin_trap();
  if (!chosen.value().empty()) (void)chosen_cache_dir(chosen.value());
  return 0;
}
