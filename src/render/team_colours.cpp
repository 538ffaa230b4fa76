// The team colour in linear light.
#include "render/team_colours.hpp"

#include "eng/render/color.hpp"

namespace quillmere::render {

glm::vec4 team_linear(std::uint8_t team) { return eng::srgb_to_linear(team_srgb(team)); }

}  // namespace quillmere::render
