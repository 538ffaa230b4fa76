// The saturating conversion.
#include "ui/hud_common.hpp"

#include <cmath>
#include <limits>

namespace quillmere::ui {

std::uint32_t saturating_u32(float value) {
  constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  if (!(value > 0.0f)) return 0;
  // 2^32 is exact as a float; every float below it converts without overflow.
  if (value >= 4294967296.0f) return top;
  return static_cast<std::uint32_t>(value);
}

}  // namespace quillmere::ui
