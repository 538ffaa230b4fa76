// The team colour as the screens, the HUD, the minimap and the death recap draw it.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "eng/ui/color.hpp"
#include "shared/team_colours.hpp"

namespace quillmere::ui {

// Team & 1: the decoders have already refused other teams.
constexpr eng::Color team_colour(std::uint8_t team, float alpha = 1.0f) {
  const glm::u8vec3 c = render::TEAM_SRGB[team & 1u];
  return eng::Color::srgb_u8(c.r, c.g, c.b, alpha);
}

}  // namespace quillmere::ui
