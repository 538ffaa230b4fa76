// Cube face geometry and the roughness steps of the filtered environment maps.
#include "eng/render/environment.hpp"

#include "eng/core/check.hpp"

namespace eng {

glm::vec3 cube_face_direction(std::uint32_t face, glm::vec2 uv) {
  CHECK(face < CUBE_FACES.size(), "a cube has six faces");
  const CubeFace& f = CUBE_FACES[face];
  return f.axis + uv.x * f.s + uv.y * f.t;
}

glm::vec2 cube_texel_uv(std::uint32_t column, std::uint32_t row, std::uint32_t size) {
  const float half = float(size) * 0.5f;
  return {(float(column) + 0.5f) / half - 1.0f, (float(row) + 0.5f) / half - 1.0f};
}

float specular_mip_roughness(std::uint32_t mip) {
  return float(mip) / float(SPECULAR_MAP_MIPS - 1);
}

}  // namespace eng
