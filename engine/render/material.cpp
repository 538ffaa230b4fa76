// Which program variant a material needs.
#include "eng/render/material.hpp"

namespace eng {

std::uint32_t shader_features(const StandardMaterial& m) {
  std::uint32_t f = 0;
  if (m.unlit) f |= FEATURE_UNLIT;
  if (m.base_color_texture) f |= FEATURE_BASE_COLOR_TEXTURE;
  if (m.normal_map_texture && !m.unlit) f |= FEATURE_NORMAL_MAP;
  if (m.emissive_texture) f |= FEATURE_EMISSIVE_TEXTURE;
  return f;
}

}  // namespace eng
