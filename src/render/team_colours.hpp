// The two teams' colours as presentation draws them: orange for team 0, teal for team 1.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

namespace quillmere::render {

// sRGB bytes, indexed by team.
inline constexpr std::array<glm::u8vec3, 2> TEAM_SRGB{{{255, 92, 8}, {0, 196, 212}}};

// Presentation's team-indexed tables take team & 1: the decoders have already refused other
// teams, so no peer value can stop the program here.
constexpr std::size_t team_index(std::uint8_t team) { return team & 1u; }

// The team colour as sRGB channels 0..1 with alpha 1.
glm::vec4 team_srgb(std::uint8_t team);
// The same colour converted to linear by the sRGB transfer function.
glm::vec4 team_linear(std::uint8_t team);

}  // namespace quillmere::render
