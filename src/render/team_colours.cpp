// Team colour conversions.
#include "render/team_colours.hpp"

#include "eng/render/color.hpp"

namespace quillmere::render {

glm::vec4 team_srgb(std::uint8_t team) {
  return glm::vec4(glm::vec3(TEAM_SRGB[team_index(team)]) / 255.0f, 1.0f);
}

glm::vec4 team_linear(std::uint8_t team) { return eng::srgb_to_linear(team_srgb(team)); }

}  // namespace quillmere::render
