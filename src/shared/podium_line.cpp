// The podium's line and how many stand on it.
#include "shared/podium_line.hpp"

#include <algorithm>

namespace quillmere::models {

glm::vec3 podium_spot(std::size_t i, std::size_t n) {
  // Signed metres from the middle of the line: four figures get -2.325, -0.775, 0.775 and 2.325, a
  // lone one 0. n must be at least 1, as the unsigned n - 1 wraps at zero.
  const float d = (static_cast<float>(i) - static_cast<float>(n - 1) / 2.0f) * PODIUM_SPACING;
  return FIGURE_CENTRE + PODIUM_LINE * d;
}

std::size_t podium_size(const MatchResult& result) {
  if (!result.winner) return 0;
  const std::uint8_t team = *result.winner;
  const auto winners =
      std::count_if(result.loadouts.begin(), result.loadouts.end(),
                    [team](const PodiumLoadout& entry) { return entry.team == team; });
  // Five winning loadouts still give 4.
  return std::min(static_cast<std::size_t>(winners), PODIUM_PLACES);
}

}  // namespace quillmere::models
