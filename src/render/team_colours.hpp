// The two teams' colours as presentation draws them: orange for team 0, teal for team 1.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>

#include "shared/team_colours.hpp"

namespace quillmere::render {

// Presentation's team-indexed tables take team & 1: the decoders have already refused other
// teams, so no peer value can stop the program here.
constexpr std::size_t team_index(std::uint8_t team) { return team & 1u; }

// The team colour converted to linear by the sRGB transfer function.
glm::vec4 team_linear(std::uint8_t team);

}  // namespace quillmere::render
