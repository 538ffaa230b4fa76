// The team colour as the screens, the HUD, the minimap and the death recap draw it.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "eng/ui/color.hpp"
#include "shared/team_colours.hpp"

namespace quillmere::ui {

constexpr eng::Color team_colour(std::uint8_t team, float alpha = 1.0f) {
  const glm::vec4 c = render::team_srgb(team);
  return eng::Color::srgb(c.r, c.g, c.b, alpha);
}

}  // namespace quillmere::ui
