#pragma once

// clang 14 with this libstdc++ has no std::source_location (the library needs a builtin the
// compiler lacks), and the core names it for fatal failures. The fuzz build alone forces this
// header in; fatal failures there report no position.
#include <cstdint>

#if !__has_builtin(__builtin_source_location)
namespace std {
struct source_location {
  static constexpr source_location current() noexcept { return {}; }
  constexpr uint_least32_t line() const noexcept { return 0; }
  constexpr uint_least32_t column() const noexcept { return 0; }
  constexpr const char* file_name() const noexcept { return ""; }
  constexpr const char* function_name() const noexcept { return ""; }
};
}  // namespace std
#endif
