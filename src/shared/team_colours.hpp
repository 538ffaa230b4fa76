// The two teams' colours as sRGB bytes: orange for team 0, teal for team 1. Presentation draws
// the world in them and the HUD its score fills.
#pragma once

#include <array>
#include <glm/glm.hpp>

namespace quillmere::render {

// Indexed by team.
inline constexpr std::array<glm::u8vec3, 2> TEAM_SRGB{{{255, 92, 8}, {0, 196, 212}}};

}  // namespace quillmere::render
