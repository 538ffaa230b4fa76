// Where the winners line up behind the results screen: shoulder to shoulder through the menu
// hero's spot, at most four. The podium stands them there and the results camera frames them.
#pragma once

#include <cstddef>
#include <glm/vec3.hpp>

#include "shared/match_result.hpp"

namespace quillmere::models {

// Where the menu hero and the podium line stand, metres.
inline constexpr glm::vec3 FIGURE_CENTRE{0.0f, 2.5f, 0.0f};
inline constexpr std::size_t PODIUM_PLACES = 4;
// Shoulder to shoulder along the figures' own right direction, 1.55 m apart.
inline constexpr float PODIUM_SPACING = 1.55f;
inline constexpr glm::vec3 PODIUM_LINE{-0.70271295f, 0.0f, 0.7114734f};

// Figure i of n, centred on the hero's spot.
glm::vec3 podium_spot(std::size_t i, std::size_t n);

// The figures the result lines up: its winning team's champions, at most four; none after a draw.
std::size_t podium_size(const MatchResult& result);

}  // namespace quillmere::models
