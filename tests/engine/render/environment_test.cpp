// Cube face geometry of the skybox and environment maps, checked against the
// face selection rule GL samples cube maps with.
#include "eng/render/environment.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct FacePoint {
  std::uint32_t face;
  glm::vec2 uv;
};

// GL's cube map lookup: the major axis picks the face, (sc, tc) / |ma| the point on it.
FacePoint gl_cube_lookup(glm::vec3 d) {
  const glm::vec3 a = glm::abs(d);
  if (a.x >= a.y && a.x >= a.z) {
    return d.x > 0 ? FacePoint{0, glm::vec2(-d.z, -d.y) / a.x}
                   : FacePoint{1, glm::vec2(d.z, -d.y) / a.x};
  }
  if (a.y >= a.z) {
    return d.y > 0 ? FacePoint{2, glm::vec2(d.x, d.z) / a.y}
                   : FacePoint{3, glm::vec2(d.x, -d.z) / a.y};
  }
  return d.z > 0 ? FacePoint{4, glm::vec2(d.x, -d.y) / a.z}
                 : FacePoint{5, glm::vec2(-d.x, -d.y) / a.z};
}

TEST(CubeFaces, EveryTexelDirectionIsSampledBackFromTheSameFacePoint) {
  const std::vector<glm::vec2> points{
      {0, 0}, {0.5f, -0.25f}, {-0.9f, 0.8f}, {0.95f, 0.95f}, {-0.3f, -0.95f}};
  for (std::uint32_t face = 0; face < 6; ++face) {
    for (const glm::vec2 uv : points) {
      SCOPED_TRACE(testing::Message() << "face " << face << " uv " << uv.x << "," << uv.y);
      const FacePoint back = gl_cube_lookup(glm::normalize(eng::cube_face_direction(face, uv)));
      EXPECT_EQ(back.face, face);
      EXPECT_NEAR(back.uv.x, uv.x, 1e-5f);
      EXPECT_NEAR(back.uv.y, uv.y, 1e-5f);
    }
  }
}

TEST(CubeFaces, FirstTexelsOfEachFaceLookTowardTheirCorner) {
  // Texel (0, 0) of a 256-texel face, before normalising.
  constexpr float C = 1.0f - 1.0f / 256.0f;
  const glm::vec3 expected[6] = {{1, C, C},   {-1, C, -C}, {-C, 1, -C},
                                 {-C, -1, C}, {-C, C, 1},  {C, C, -1}};
  const glm::vec2 uv = eng::cube_texel_uv(0, 0, 256);
  for (std::uint32_t face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    const glm::vec3 d = eng::cube_face_direction(face, uv);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(d[c], expected[face][c], 1e-6f);
  }
  EXPECT_NEAR(eng::cube_texel_uv(255, 127, 256).x, C, 1e-6f);
  EXPECT_NEAR(eng::cube_texel_uv(255, 127, 256).y, -1.0f / 256.0f, 1e-6f);
}

}  // namespace
