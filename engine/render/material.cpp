// Which program variant a material needs.
#include "eng/render/material.hpp"

namespace eng {

// Folds a material's switches into the feature bits that pick its program; unlit wins over both
// the normal map and the low-shading bit.
std::uint32_t shader_features(const StandardMaterial& m, bool low_shading) {
  std::uint32_t f = 0;
  if (m.unlit) f |= FEATURE_UNLIT;
  if (m.base_color_texture) f |= FEATURE_BASE_COLOR_TEXTURE;
  if (m.normal_map_texture && !m.unlit && !low_shading) f |= FEATURE_NORMAL_MAP;
  if (m.emissive_texture) f |= FEATURE_EMISSIVE_TEXTURE;
  if (low_shading && !m.unlit) f |= FEATURE_LOW_SHADING;
  return f;
}

}  // namespace eng
