// Reads every stadium and map prop back and checks it fits the place the game puts it.
#include "assetgen/props.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "tools/assetgen/gltf_read.hpp"

namespace {

using assetgen_test::Box;
using assetgen_test::load_glb;

// Builds props by name, loads the resulting GLB bytes and compares their size and surfaces with
// fixed numbers in model units. Every test gets its model through prop, which searches the stadium
// list first and then the map list and passes the position found there to the matching builder.
// Checks on extent use the box of the world vertices, while checks on a particular surface measure
// the distance from chosen points to the nearest triangle. Each call builds and loads the prop
// again, so tests share no state.
tinygltf::Model prop(std::string_view name) {
  namespace ag = quillmere::assetgen;
  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After a
  // failed load the test is already marked as failed and goes on with an empty model.
  const auto checked = [&](std::optional<assetgen_test::Loaded> loaded) {
    EXPECT_TRUE(loaded.has_value()) << name;
    EXPECT_EQ(loaded.value_or(assetgen_test::Loaded{}).warnings, "") << name;
    return loaded.value_or(assetgen_test::Loaded{}).model;
  };
  for (std::size_t i = 0; i < ag::STADIUM_PROPS.size(); ++i) {
    if (ag::STADIUM_PROPS[i] == name) {
      return checked(load_glb(ag::build_stadium_prop(i)));
    }
  }
  for (std::size_t i = 0; i < ag::MAP_PROPS.size(); ++i) {
    if (ag::MAP_PROPS[i] == name) {
      return checked(load_glb(ag::build_map_prop(i)));
    }
  }
  // A misspelt name, or one dropped from both lists, fails here and yields an empty model.
  ADD_FAILURE() << "no prop " << name;
  return {};
}

Box prop_bounds(std::string_view name) {
  return assetgen_test::bounds(assetgen_test::world_vertices(prop(name)));
}

// One row gives the space a prop may take up. With exact set, falling short of a side is an error
// as well as sticking out.
struct FitCase {
  const char* name;
  glm::vec3 lo;  // the model must lie inside [lo, hi]
  glm::vec3 hi;
  bool exact;  // and fill it exactly
};

// Stands for a side with no real limit; it only has to be far larger than the props.
constexpr float FREE = 100.0F;

// The container, for instance, must span x from -0.95 to 0.95 exactly, while the pipes may rise to
// any height but must stay within 0.125 of the centre in z.
constexpr FitCase FITS[] = {
    {"container", {-0.95F, -0.56F, -0.645F}, {0.95F, 0.56F, 0.645F}, true},
    {"barrier", {-0.95F, -0.453F, -0.39F}, {0.95F, 0.453F, 0.39F}, true},
    {"drums", {-0.87F, -0.84F, -0.87F}, {0.87F, 0.64F, 0.87F}, false},
    {"silo", {-0.47F, -0.95F, -0.47F}, {0.47F, 0.93F, 0.47F}, false},
    {"pipes", {-0.925F, -0.14F, -0.125F}, {0.925F, FREE, 0.125F}, false},
    {"pump", {-0.83F, -0.68F, -0.48F}, {0.83F, 0.68F, 0.48F}, false},
    {"pad", {-0.96F, -0.96F, 0.0F}, {0.96F, 0.96F, 0.4F}, false},
    {"lift_pad", {-0.96F, -0.1F, -0.96F}, {0.96F, 0.0F, 0.96F}, false},
    {"tower", {-0.3F, -0.97F, -0.3F}, {0.3F, FREE, 0.3F}, false},
    {"grandstand", {-0.6F, -0.433F, -FREE}, {0.6F, FREE, FREE}, false},
    {"jumbotron", {-FREE, -1.11F, -FREE}, {FREE, FREE, 0.112F}, false},
    {"gate", {-0.5F, -0.33F, -FREE}, {0.5F, FREE, FREE}, false},
    {"crucible", {-0.55F, -FREE, -0.55F}, {0.55F, FREE, 0.55F}, false},
};

TEST(PropModels, EveryPropLoadsWithSceneZeroAndFitsItsSpace) {
  // Absorbs float rounding, so a vertex placed right on a limit still passes.
  constexpr float EPS = 1e-4F;
  for (const FitCase& c : FITS) {
    SCOPED_TRACE(c.name);
    const Box b = prop_bounds(c.name);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_GE(b.min[axis], c.lo[axis] - EPS) << "axis " << axis;
      EXPECT_LE(b.max[axis], c.hi[axis] + EPS) << "axis " << axis;
      if (c.exact) {
        EXPECT_NEAR(b.min[axis], c.lo[axis], EPS) << "axis " << axis;
        EXPECT_NEAR(b.max[axis], c.hi[axis], EPS) << "axis " << axis;
      }
    }
  }
  // Copying both lists into vectors gives them one type, so a single loop covers them. This also
  // reaches props that have no row in FITS, such as the crane and the bomb.
  for (const auto& names :
       {std::vector<std::string_view>(quillmere::assetgen::STADIUM_PROPS.begin(),
                                      quillmere::assetgen::STADIUM_PROPS.end()),
        std::vector<std::string_view>(quillmere::assetgen::MAP_PROPS.begin(),
                                      quillmere::assetgen::MAP_PROPS.end())}) {
    for (const std::string_view name : names) {
      const tinygltf::Model m = prop(name);
      EXPECT_FALSE(m.scenes.empty()) << name;
      EXPECT_FALSE(m.meshes.empty()) << name;
    }
  }
}

// Where a base, floor or foot must sit (model units), within a small tolerance.
TEST(PropModels, BasesSitWhereTheGroundIs) {
  const struct {
    const char* name;
    float base_y;
  } cases[] = {{"drums", -0.84F},       {"grandstand", -0.433F}, {"jumbotron", -1.11F},
               {"floodlight", -0.952F}, {"gate", -0.33F},        {"silo", -0.95F},
               {"pipes", -0.14F},       {"crane", -0.48F},       {"hall", -0.37F},
               {"stacks", -0.69F},      {"tower", -0.96F},       {"lift_pad", -0.1F}};
  for (const auto& c : cases) {
    // The fit test only stops a prop from reaching too low; this also catches one that floats. The
    // tower's lowest point, for example, must be between -0.97 and -0.95.
    EXPECT_NEAR(prop_bounds(c.name).min.y, c.base_y, 0.01F) << c.name;
  }
}

TEST(PropModels, PipesRunTheirFullLengthSoNeighboursJoin) {
  const Box b = prop_bounds("pipes");
  // 1.85 is twice the 0.925 limit in FITS, so the two checks together pin both ends of the pipe.
  EXPECT_NEAR(b.max.x - b.min.x, 1.85F, 1e-4F);
}

TEST(PropModels, PadIsADiscInItsXYPlane) {
  const Box b = prop_bounds("pad");
  EXPECT_NEAR(b.min.z, 0.0F, 1e-4F);
  EXPECT_NEAR(b.max.z, 0.4F, 1e-4F);
  // Together with the 0.96 limit in FITS, this keeps the rim between about 0.93 and 0.96.
  EXPECT_NEAR(b.max.x, 0.95F, 0.02F);
  EXPECT_NEAR(b.max.y, 0.95F, 0.02F);
}

TEST(PropModels, CraneLegsStandOutsideTheArena) {
  for (const glm::vec3 p : assetgen_test::world_vertices(prop("crane"))) {
    // Only vertices below 0.2 count as legs; higher parts may cross the middle. ASSERT stops at
    // the first bad vertex instead of reporting each one.
    if (p.y < 0.2F) {
      ASSERT_GE(std::abs(p.x), 0.95F) << p.x << " " << p.y;
    }
  }
}

TEST(PropModels, GrandstandTreadsAreWhereTheCrowdStands) {
  // Each pair holds depth z first and height y second, hence the swapped order in the call below.
  // The first pair is tested at y = -0.18, z = -0.27, at three places across the width.
  const tinygltf::Model m = prop("grandstand");
  for (const glm::vec2 tread : {glm::vec2(-0.27F, -0.18F), glm::vec2(-0.08F, -0.25F),
                                glm::vec2(0.1F, -0.31F), glm::vec2(0.28F, -0.38F)}) {
    for (const float x : {-0.5F, 0.0F, 0.5F}) {
      EXPECT_LT(assetgen_test::surface_distance(m, {x, tread.y, tread.x}), 0.003F) << tread.x;
    }
  }
}

TEST(PropModels, JumbotronFaceLiesJustBehindTheScreenQuad) {
  const tinygltf::Model m = prop("jumbotron");
  for (const glm::vec2 p :
       {glm::vec2(0.0F, 0.175F), glm::vec2(-0.71F, -0.035F), glm::vec2(0.71F, 0.385F)}) {
    // The distance has no sign, so it cannot tell front from back; the 0.112 limit on z in FITS is
    // what keeps the face behind this plane. It must be above zero because coplanar surfaces
    // flicker when drawn.
    const float d = assetgen_test::surface_distance(m, {p.x, p.y, 0.112F});
    EXPECT_GT(d, 0.0F);
    EXPECT_LT(d, 0.02F);
  }
}

TEST(PropModels, GateFloorMeetsTheArenaFloor) {
  EXPECT_LT(assetgen_test::surface_distance(prop("gate"), {0.0F, -0.254F, 0.0F}), 0.003F);
}

TEST(PropModels, BombIsAboutOneUnitAcrossAroundItsOrigin) {
  const Box b = prop_bounds("bomb");
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(b.max[axis] - b.min[axis], 1.0F, 0.15F);
    // The sum of the two ends is twice the centre, so the centre may be at most 0.05 off the
    // origin.
    EXPECT_NEAR(b.max[axis] + b.min[axis], 0.0F, 0.1F);
  }
}

TEST(PropModels, SiloStaysInsideItsRoundBlocker) {
  for (const glm::vec3 p : assetgen_test::world_vertices(prop("silo"))) {
    // A box check alone would let a corner reach 0.47 times the square root of 2, about 0.66, so
    // the radius is measured for each vertex.
    ASSERT_LE(std::hypot(p.x, p.z), 0.47F);
  }
}

}  // namespace
