// The local champion and the saturating conversion.
#include "ui/hud_common.hpp"

#include <cmath>
#include <limits>

namespace quillmere::ui {

const sim::Champion* local_champion(const eng::Query<const sim::Champion&>& champions) {
  for (auto [entity, champion] : champions)
    if (champion.controller.is_local()) return &champion;
  return nullptr;
}

std::uint32_t saturating_u32(float value) {
  constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
  if (!(value > 0.0f)) return 0;
  // 2^32 is exact as a float; every float below it converts without overflow.
  if (value >= 4294967296.0f) return top;
  return static_cast<std::uint32_t>(value);
}

}  // namespace quillmere::ui
