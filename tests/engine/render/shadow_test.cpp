// Cascade split distances with their overlap, and the light-space fit of a
// cascade: it holds its frustum slice and slides by whole shadow texels.
#include "eng/render/shadow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

namespace {

// Checks the shadow map geometry without drawing anything. cascade_splits turns a config into near
// and far distances; fit_cascade wraps the part of the camera's view between two such distances in
// a box seen from the light, and fit_region does the same for a fixed world box. The tests push
// world points through view_projection and read the result against the range -1 to 1. They skip
// the divide by w, since a directional light projects in parallel and leaves w at 1.
TEST(CascadeSplits, FirstAndLastBoundsWithOverlapBetween) {
  const eng::CascadeSplits splits = eng::cascade_splits(eng::CascadeShadowConfig{});
  ASSERT_EQ(splits.count, 4u);
  EXPECT_FLOAT_EQ(splits.bounds[0].near, 0.1f);
  EXPECT_FLOAT_EQ(splits.bounds[0].far, 16.0f);
  EXPECT_FLOAT_EQ(splits.bounds[3].far, 170.0f);
  for (std::uint32_t i = 1; i < splits.count; ++i) {
    const eng::CascadeBounds& prev = splits.bounds[i - 1];
    const eng::CascadeBounds& cur = splits.bounds[i];
    EXPECT_GT(cur.far, prev.far) << i;
    // The next cascade starts 20 % of the previous one's depth before it ends.
    EXPECT_NEAR(prev.far - cur.near, 0.2f * (prev.far - prev.near), 1e-3f) << i;
  }
  // Between an even and a logarithmic split: the middle bounds grow faster than evenly.
  EXPECT_GT(splits.bounds[1].far, 16.0f * std::pow(170.0f / 16.0f, 1.0f / 3.0f));
  // With three steps from 16 to 170, a purely logarithmic split would put this bound near 35.2 and
  // an even one near 67.3. It must lie strictly between them.
  EXPECT_LT(splits.bounds[1].far, 16.0f + (170.0f - 16.0f) / 3.0f);
}

struct SplitCase {
  const char* name;
  // The table fills this in the order cascade count, minimum distance, maximum distance, first far
  // bound, overlap share.
  eng::CascadeShadowConfig config;
  std::uint32_t count;
  float first_far;
  float last_far;
};

TEST(CascadeSplits, OutOfRangeSettingsAreClamped) {
  // Bad settings are pulled into range instead of being refused. Counts end up between 1 and 4, a
  // first bound that is NaN or past the maximum becomes the maximum, and a maximum of 0.5 below a
  // minimum of 1 gives a range ending at 2, so it is not empty.
  const std::vector<SplitCase> cases{
      {"one cascade covers everything", {1, 0.1f, 50.0f, 16.0f, 0.2f}, 1, 50.0f, 50.0f},
      {"zero cascades means one", {0, 0.1f, 50.0f, 16.0f, 0.2f}, 1, 50.0f, 50.0f},
      {"too many cascades", {9, 0.1f, 170.0f, 16.0f, 0.2f}, 4, 16.0f, 170.0f},
      {"first bound past the maximum", {4, 0.1f, 30.0f, 80.0f, 0.2f}, 4, 30.0f, 30.0f},
      {"maximum before minimum", {2, 1.0f, 0.5f, 16.0f, 0.2f}, 2, 2.0f, 2.0f},
      {"NaN first bound", {2, 0.1f, 40.0f, NAN, 0.2f}, 2, 40.0f, 40.0f},
  };
  for (const SplitCase& c : cases) {
    const eng::CascadeSplits s = eng::cascade_splits(c.config);
    EXPECT_EQ(s.count, c.count) << c.name;
    EXPECT_NEAR(s.bounds[0].far, c.first_far, 1e-3f) << c.name;
    EXPECT_NEAR(s.bounds[s.count - 1].far, c.last_far, 1e-3f) << c.name;
    for (std::uint32_t i = 0; i < s.count; ++i) {
      // This must hold even where the first and last cascades end at the same distance, as with
      // the bound of 30.
      EXPECT_LT(s.bounds[i].near, s.bounds[i].far) << c.name << " cascade " << i;
      // An infinite far bound would pass the comparison above, so finiteness is checked
      // separately.
      EXPECT_TRUE(std::isfinite(s.bounds[i].near) && std::isfinite(s.bounds[i].far)) << c.name;
    }
  }
}

// lookAt gives world to camera; the inverse is the camera's own placement in the world, which
// fit_cascade expects. The line from at to target must not be parallel to y, or lookAt has no
// sideways axis.
glm::mat4 camera_at(glm::vec3 at, glm::vec3 target) {
  return glm::inverse(glm::lookAt(at, target, glm::vec3(0, 1, 0)));
}

// Corners of the camera's view between two distances, in world space.
std::vector<glm::vec3> slice_corners(const glm::mat4& world, const eng::Projection& p, float near,
                                     float far) {
  std::vector<glm::vec3> out;
  // Half the view's height at distance 1. At 72 degrees this is 0.727, so at distance 16 the view
  // reaches 11.6 up and, with a 16:9 aspect, 20.7 sideways.
  const float t = std::tan(p.fov_y * 0.5f);
  // Produces eight points, the four near corners first. The camera looks down its own -z, so a
  // distance d becomes z = -d.
  for (const float d : {near, far}) {
    for (const float sx : {-1.0f, 1.0f}) {
      for (const float sy : {-1.0f, 1.0f}) {
        out.push_back(
            glm::vec3(world * glm::vec4(sx * d * t * p.aspect_ratio, sy * d * t, -d, 1.0f)));
      }
    }
  }
  return out;
}

TEST(FitCascade, HoldsItsFrustumSliceInsideTheLightBox) {
  const eng::Projection projection{glm::radians(72.0f), 16.0f / 9.0f, 0.1f, 1000.0f};
  const glm::vec3 toward_light = glm::normalize(glm::vec3(0.4f, 1.0f, 0.3f));
  const glm::mat4 camera = camera_at({0, 30, 40}, {0, 0, 0});
  const eng::CascadeSplits splits = eng::cascade_splits(eng::CascadeShadowConfig{});
  for (std::uint32_t c = 0; c < splits.count; ++c) {
    const eng::CascadeFit fit =
        eng::fit_cascade(toward_light, camera, projection, splits.bounds[c], 1024);
    // The box is 2 x radius wide and its 1024 texels share that width evenly.
    EXPECT_NEAR(fit.texel_world_size, 2.0f * fit.radius / 1024.0f, 1e-5f);
    for (const glm::vec3& corner :
         slice_corners(camera, projection, splits.bounds[c].near, splits.bounds[c].far)) {
      const glm::vec4 clip = fit.view_projection * glm::vec4(corner, 1.0f);
      // The small allowance covers float rounding for corners that lie right on the side of the
      // box.
      EXPECT_LE(std::abs(clip.x), 1.0f + 1e-4f) << "cascade " << c;
      EXPECT_LE(std::abs(clip.y), 1.0f + 1e-4f) << "cascade " << c;
      EXPECT_LE(std::abs(clip.z), 1.0f + 1e-4f) << "cascade " << c;
    }
    // A point further toward the light maps nearer (smaller depth).
    const glm::vec4 a = fit.view_projection * glm::vec4(fit.centre, 1.0f);
    const glm::vec4 b = fit.view_projection * glm::vec4(fit.centre + toward_light, 1.0f);
    EXPECT_LT(b.z, a.z);
  }
}

TEST(FitCascade, MovingTheCameraMovesTheBoxByWholeTexelsOnly) {
  const eng::Projection projection{glm::radians(60.0f), 4.0f / 3.0f, 0.1f, 1000.0f};
  const glm::vec3 toward_light = glm::normalize(glm::vec3(-0.3f, 1.0f, 0.6f));
  const eng::CascadeBounds bounds{0.1f, 16.0f};
  const eng::CascadeFit first =
      eng::fit_cascade(toward_light, camera_at({0, 5, 10}, {0, 0, 0}), projection, bounds, 512);
  // Where a fixed world point falls in shadow texels: its fraction must not change.
  auto texel_of = [](const eng::CascadeFit& fit, glm::vec3 p) {
    // Maps clip range -1 to 1 onto 0 to 1 and then onto texels. The 512 here has to match the map
    // size passed to fit_cascade, or whole-texel steps would not come out whole.
    const glm::vec4 clip = fit.view_projection * glm::vec4(p, 1.0f);
    return (glm::vec2(clip) * 0.5f + 0.5f) * 512.0f;
  };
  const glm::vec3 probe{1.3f, 0.2f, -2.7f};
  const glm::vec2 base = texel_of(first, probe);
  // The shifts range from a tiny step along one axis to several units across two, so both small
  // and large moves have to snap.
  for (const glm::vec3 shift :
       {glm::vec3(0.013f, 0, 0), glm::vec3(0.31f, 0.07f, -0.2f), glm::vec3(-1.7f, 0, 2.3f)}) {
    const glm::vec3 at = glm::vec3(0, 5, 10) + shift;
    // The target moves along with the camera, so the view direction stays the same and only the
    // position changes.
    const eng::CascadeFit moved = eng::fit_cascade(
        toward_light, camera_at(at, at - glm::vec3(0, 5, 10)), projection, bounds, 512);
    // A different radius would change the size of a texel, and the two positions could no longer
    // differ by a whole number of them.
    EXPECT_FLOAT_EQ(moved.radius, first.radius);
    const glm::vec2 d = texel_of(moved, probe) - base;
    // The distance to the nearest whole number has to be almost zero; how many texels the box
    // moved does not matter.
    EXPECT_NEAR(d.x, std::round(d.x), 2e-2f);
    EXPECT_NEAR(d.y, std::round(d.y), 2e-2f);
  }
}

// The cached map's box holds the region's corners, edge to edge, from any light direction.
TEST(FitRegion, HoldsEveryCornerOfTheRegionAndTouchesEachSide) {
  const eng::Aabb region{{-76, -2, -54}, {76, 30, 54}};
  // The last direction is straight up, parallel to the usual up vector, so the fit has to find
  // another sideways axis there.
  for (const glm::vec3 toward :
       {glm::vec3(0.4f, 1.0f, 0.3f), glm::vec3(-0.8f, 0.5f, 0.1f), glm::vec3(0.0f, 1.0f, 0.0f)}) {
    const glm::vec3 toward_light = glm::normalize(toward);
    const eng::CascadeFit fit = eng::fit_region(toward_light, region, 2048);
    // Starting with the limits swapped lets the first corner replace both of them.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of the counter choose the high or low side for x, y and z. Corner 5 is
      // binary 101, which gives (76, -2, 54).
      const glm::vec3 p((corner & 1) ? region.max.x : region.min.x,
                        (corner & 2) ? region.max.y : region.min.y,
                        (corner & 4) ? region.max.z : region.min.z);
      const glm::vec3 clip = glm::vec3(fit.view_projection * glm::vec4(p, 1.0f));
      lo = glm::min(lo, clip);
      hi = glm::max(hi, clip);
    }
    for (int axis = 0; axis < 3; ++axis) {
      // Both limits are compared for equality, not just containment: a box that is too large would
      // also hold the corners but spread the map's texels over unused space.
      EXPECT_NEAR(lo[axis], -1.0f, 1e-4f) << "axis " << axis;
      EXPECT_NEAR(hi[axis], 1.0f, 1e-4f) << "axis " << axis;
    }
    const glm::vec4 a = fit.view_projection * glm::vec4(region.center(), 1.0f);
    const glm::vec4 b = fit.view_projection * glm::vec4(region.center() + toward_light, 1.0f);
    EXPECT_LT(b.z, a.z) << "toward the light is not nearer";
    EXPECT_GT(fit.texel_world_size, 0.0f);
  }
}

}  // namespace
