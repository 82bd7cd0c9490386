#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorvel::commands::window {

// Logical to physical pixels: rounded to the nearest integer, halves away from zero.
inline int64_t to_physical_pixels(double logical, double scale) { return std::lround(logical * scale); }

// The same for a window's side or a margin, which is never below one pixel.
inline uint32_t physical_length(double logical, double scale) {
  return static_cast<uint32_t>(std::max<int64_t>(to_physical_pixels(logical, scale), 1));
}

}  // namespace quorvel::commands::window
