// Where the dressing's props stand on the real level: covers filled by their stretched models
// (turned when deeper along z), silos on the tall blockers, and the fixed placement tables.
#include "map/dressing_props.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <map>
#include <string>

namespace quillmere::map {
namespace {

// Compares the list from dressing_props with the boxes of the built level and with tables of
// expected spots. Level boxes are whole centimetres and transforms are metres, hence the divisions
// by 100, or by 200 where two corners are also averaged. The order of the list matters: the covers
// come first, in the order of the level's boxes, and placements_of() keeps the order within one
// model, which the index in the fixed table relies on.
const arena::Arena& level() {
  // Built on the first call and then shared, since the tests call level() repeatedly, even inside
  // loops. The reference stays valid for the whole run.
  static const arena::Arena arena = arena::build_arena_boxes();
  return arena;
}

bool same_rotation(const glm::quat& a, const glm::quat& b) {
  // A quaternion and its negative are the same rotation, so the sign of the dot product is
  // dropped. For unit quaternions the limit lets through a difference of about half a degree.
  return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}
glm::quat yaw(float angle) { return glm::angleAxis(angle, glm::vec3(0, 1, 0)); }

// The world box a model of half size `half` covers under the transform.
std::pair<glm::vec3, glm::vec3> world_box(const eng::Transform& t, glm::vec3 half) {
  // The bounds start inside out, so the first corner replaces both.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const float sx : {-1.0f, 1.0f}) {
    for (const float sy : {-1.0f, 1.0f}) {
      for (const float sz : {-1.0f, 1.0f}) {
        // Scale comes first, in the model's own axes, then rotation, then translation. All eight
        // corners are needed because a turn changes which of them is the lowest. The result is
        // aligned to the world axes, so it matches the model's real outline only for quarter
        // turns.
        const glm::vec3 p = t.translation + t.rotation * (t.scale * half * glm::vec3(sx, sy, sz));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
    }
  }
  return {lo, hi};
}

TEST(FittedCover, TheModelIsStretchedToTheBoxAndTurnedWhenDeeperAlongZ) {
  struct Case {
    std::string name;
    arena::BoxKind kind;
    glm::ivec3 min, max;
    float yaw;
    glm::vec3 scale;
  };
  // Scales are the box's size over the model's, in the model's axes. The first container is 4 m
  // along x and 6 m along z; after the quarter turn the model's x spans the 6 m, which gives the
  // same scale as the unturned 6 by 4 m one. A square box is not turned.
  const Case cases[] = {
      {"container deeper along z",
       arena::BoxKind::Cover,
       {-1900, 0, -1600},
       {-1500, 250, -1000},
       glm::half_pi<float>(),
       {6.0f / 1.9f, 2.5f / 1.12f, 4.0f / 1.29f}},
      {"container longer along x",
       arena::BoxKind::Cover,
       {0, 0, 0},
       {600, 250, 400},
       0.0f,
       {6.0f / 1.9f, 2.5f / 1.12f, 4.0f / 1.29f}},
      {"square barrier",
       arena::BoxKind::LowCover,
       {0, 0, 0},
       {200, 120, 200},
       0.0f,
       {2.0f / 1.9f, 1.2f / 0.906f, 2.0f / 0.78f}},
      {"raised barrier",
       arena::BoxKind::LowCover,
       {-400, 250, 100},
       {-300, 350, 300},
       glm::half_pi<float>(),
       {2.0f / 1.9f, 1.0f / 0.906f, 1.0f / 0.78f}},
  };
  for (const Case& c : cases) {
    const arena::ArenaBox box{c.min, c.max, glm::vec3(0.5f), c.kind, true, false};
    const eng::Transform t = fitted_cover(box);
    // The model is placed by its centre: for the first case x is (-1900 - 1500) / 200 = -17 m and
    // y is 1.25 m.
    EXPECT_NEAR(glm::distance(t.translation, glm::vec3(c.min + c.max) / 200.0f), 0.0f, 1e-5f)
        << c.name;
    EXPECT_TRUE(same_rotation(t.rotation, yaw(c.yaw))) << c.name;
    EXPECT_NEAR(glm::distance(t.scale, c.scale), 0.0f, 1e-5f) << c.name;
  }
}

TEST(DressingProps, EveryCoverBoxOfTheLevelIsFilledByItsModel) {
  const std::vector<render::PropPlacement> props = dressing_props(level());
  std::size_t next = 0;
  for (const arena::ArenaBox& box : level().boxes) {
    const bool container = box.kind == arena::BoxKind::Cover;
    // Skipped boxes leave next alone, so the n-th cover of either kind has to match the n-th
    // placement.
    if (!container && box.kind != arena::BoxKind::LowCover) continue;
    ASSERT_LT(next, props.size());
    const render::PropPlacement& prop = props[next++];
    EXPECT_EQ(prop.file, container ? "models/container.glb" : "models/barrier.glb");
    // Half sizes of the unscaled models, half of the 1.9 x 1.12 x 1.29 and 1.9 x 0.906 x 0.78 that
    // the fitted scales divide by.
    const glm::vec3 half =
        container ? glm::vec3(0.95f, 0.56f, 0.645f) : glm::vec3(0.95f, 0.453f, 0.39f);
    const auto [lo, hi] = world_box(prop.transform, half);
    EXPECT_NEAR(glm::distance(lo, glm::vec3(box.min) / 100.0f), 0.0f, 1e-4f) << next;
    EXPECT_NEAR(glm::distance(hi, glm::vec3(box.max) / 100.0f), 0.0f, 1e-4f) << next;
  }
  // Also keeps the loop from passing on a level that has lost its covers.
  EXPECT_EQ(next, 8u + 20u);
}

TEST(DressingProps, EachModelHasItsNumberOfPlacements) {
  std::map<std::string, std::size_t> placements;
  for (const render::PropPlacement& p : dressing_props(level())) ++placements[std::string(p.file)];
  const std::map<std::string, std::size_t> expected{
      {"models/container.glb", 8}, {"models/barrier.glb", 20}, {"models/pad.glb", 2},
      {"models/silo.glb", 4},      {"models/pipes.glb", 30},   {"models/lift_pad.glb", 4},
      {"models/pump.glb", 2},      {"models/crane.glb", 1},    {"models/crucible.glb", 1},
      {"models/hall.glb", 5},      {"models/stacks.glb", 3},   {"models/tower.glb", 4},
  };
  // Comparing whole maps also catches a model that is not in the expected list.
  EXPECT_EQ(placements, expected);
}

// The placements of one model, in order.
std::vector<eng::Transform> placements_of(std::string_view file) {
  std::vector<eng::Transform> out;
  for (const render::PropPlacement& p : dressing_props(level())) {
    if (p.file == file) out.push_back(p.transform);
  }
  return out;
}

TEST(DressingProps, SilosStandOnTheLevelsTallBlockersEachPairedWithItsMirror) {
  const std::vector<eng::Transform> silos = placements_of("models/silo.glb");
  ASSERT_EQ(silos.size(), 4u);
  // Each pair is a half turn about the level's centre: x and z both change sign, and the second
  // silo is turned by pi to match.
  const glm::vec2 spots[] = {{-34, -22}, {34, 22}, {-31, 16}, {31, -16}};
  for (std::size_t i = 0; i < silos.size(); ++i) {
    EXPECT_EQ(silos[i].translation, glm::vec3(spots[i].x, 4.05f, spots[i].y)) << i;
    EXPECT_TRUE(same_rotation(silos[i].rotation, yaw(i % 2 == 0 ? 0.0f : glm::pi<float>()))) << i;
    EXPECT_EQ(silos[i].scale, glm::vec3(4.25f)) << i;
    // An invisible 8 m blocker of the level is centred under each.
    bool on_blocker = false;
    for (const arena::ArenaBox& b : level().boxes) {
      // The comparison can be exact because the spots are whole metres: a corner sum of -6800 cm
      // over 200 is exactly -34.
      on_blocker |= b.kind == arena::BoxKind::Limit && b.max.y == 800 &&
                    glm::vec2(b.min.x + b.max.x, b.min.z + b.max.z) / 200.0f == spots[i];
    }
    EXPECT_TRUE(on_blocker) << i;
  }
}

TEST(DressingProps, FixedPlacementsAtTheirSpots) {
  struct Case {
    std::string_view file;
    std::size_t index;
    glm::vec3 at;
    float yaw;
    glm::vec3 scale;
  };
  const float q = glm::half_pi<float>(), h = glm::pi<float>();
  // The pipe indices take in both ends of the list and the change from the row at z = 24.55 (17)
  // to the one at x = -36.55 (18). Both pumps keep the same yaw although their positions are
  // mirrored.
  const Case cases[] = {
      {"models/pipes.glb", 0, {-29.6f, 3.75f, -24.55f}, 0.0f, glm::vec3(4)},
      {"models/pipes.glb", 1, {29.6f, 3.75f, 24.55f}, h, glm::vec3(4)},
      {"models/pipes.glb", 17, {-29.6f, 3.75f, 24.55f}, h, glm::vec3(4)},
      {"models/pipes.glb", 18, {-36.55f, 3.75f, -18.5f}, q, glm::vec3(4)},
      {"models/pipes.glb", 29, {36.55f, 3.75f, -18.5f}, -q, glm::vec3(4)},
      {"models/lift_pad.glb", 0, {-9.0f, 0.1f, -15.0f}, 0.0f, {1.05f, 1.0f, 1.05f}},
      {"models/pump.glb", 0, {-26.5f, 1.3f, -19.0f}, q, {1.2f, 1.9f, 1.05f}},
      {"models/pump.glb", 1, {26.5f, 1.3f, 19.0f}, q, {1.2f, 1.9f, 1.05f}},
      {"models/crane.glb", 0, {0, 12, 0}, q, glm::vec3(27)},
      {"models/crucible.glb", 0, {0, 13.2f, 0}, 0.0f, glm::vec3(3)},
      {"models/hall.glb", 2, {0, 18, 104}, h, glm::vec3(52)},
      {"models/hall.glb", 4, {112, 18, -30}, -q, glm::vec3(52)},
      {"models/stacks.glb", 2, {20, 21, -118}, 0.0f, glm::vec3(32)},
      {"models/tower.glb", 3, {45, 7.6f, 17}, -q, glm::vec3(9)},
  };
  for (const Case& c : cases) {
    const std::vector<eng::Transform> all = placements_of(c.file);
    // Stops before an index past the end is read, should a model lose placements.
    ASSERT_LT(c.index, all.size()) << c.file;
    const eng::Transform& t = all[c.index];
    EXPECT_NEAR(glm::distance(t.translation, c.at), 0.0f, 1e-4f) << c.file << " " << c.index;
    EXPECT_TRUE(same_rotation(t.rotation, yaw(c.yaw))) << c.file << " " << c.index;
    EXPECT_EQ(t.scale, c.scale) << c.file << " " << c.index;
  }
  // The base pads lie on their backs (a quarter turn back about x), flattened on their z.
  const std::vector<eng::Transform> pads = placements_of("models/pad.glb");
  ASSERT_EQ(pads.size(), 2u);
  EXPECT_EQ(pads[0].translation, glm::vec3(-31.0f, 1.5f, 0.0f));
  EXPECT_EQ(pads[1].translation, glm::vec3(31.0f, 1.5f, 0.0f));
  // This turn points the model's z axis up, so the 0.2 scale on z below sets the pad's height. The
  // pads are checked apart from the table because its cases hold only a yaw.
  EXPECT_TRUE(same_rotation(pads[1].rotation, glm::angleAxis(-q, glm::vec3(1, 0, 0))));
  EXPECT_EQ(pads[1].scale, glm::vec3(4.3f, 4.3f, 0.2f));
}

}  // namespace
}  // namespace quillmere::map
