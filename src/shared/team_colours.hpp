// The two teams' colours: orange for team 0, teal for team 1. Presentation draws the world in
// them, the HUD its score fills and the match its banners.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

namespace quillmere::render {

// Indexed by team, as sRGB bytes.
inline constexpr std::array<glm::u8vec3, 2> TEAM_SRGB{{{255, 92, 8}, {0, 196, 212}}};

// The team colour as sRGB channels 0..1 with alpha 1; team & 1, since the decoders have already
// refused other teams.
constexpr glm::vec4 team_srgb(std::uint8_t team) {
  return glm::vec4(glm::vec3(TEAM_SRGB[team & 1u]) / 255.0f, 1.0f);
}

}  // namespace quillmere::render
