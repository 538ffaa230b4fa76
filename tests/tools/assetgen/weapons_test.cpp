// Reads every weapon model back: orientation, grips on the handles, neutral colours.
#include "assetgen/weapons.hpp"

#include <gtest/gtest.h>

#include "shared/champion_files.hpp"
#include "tools/assetgen/gltf_read.hpp"

namespace {

using assetgen_test::load_glb;

// Checks the generated weapon models against a hand-kept table of grip points. Rows of GRIPS pair
// with WEAPON_MODELS by index, and the same index goes to build_weapon, so the first test's
// agreement on order is what lets the other two name and probe the right model. Those two build
// each weapon, read the result back through load_glb, and look at its shape or its colours.
struct GripCase {
  const char* name;
  glm::vec2 grip;
  glm::vec2 support;
};

// The hand points the game puts on each model (model units).
constexpr GripCase GRIPS[] = {
    {"spitfire", {0.25F, -0.22F}, {-0.3F, -0.16F}}, {"broadside", {0.72F, -0.18F}, {0.05F, 0.0F}},
    {"longshot", {0.48F, -0.1F}, {0.05F, -0.05F}},  {"w_smg", {0.2F, -0.25F}, {-0.3F, -0.15F}},
    {"w_lmg", {0.3F, -0.25F}, {-0.25F, -0.2F}},     {"w_shotgun", {0.35F, -0.2F}, {-0.25F, -0.12F}},
    {"w_launcher", {0.1F, -0.3F}, {-0.4F, -0.25F}}, {"w_bucket", {0.6F, 0.0F}, {0.2F, 0.0F}},
    {"w_brush", {0.55F, 0.0F}, {0.05F, 0.0F}},      {"w_bow", {0.0F, 0.0F}, {0.0F, 0.0F}},
    {"w_brella", {0.35F, -0.3F}, {-0.05F, -0.2F}},  {"w_blade", {0.75F, 0.0F}, {0.45F, 0.0F}},
    {"w_pistol", {0.3F, -0.45F}, {0.0F, -0.3F}},
};

TEST(WeaponModels, TableMatchesTheGripsTheGameUses) {
  // A size mismatch must end the test here, because the loop indexes both tables with one counter.
  ASSERT_EQ(quillmere::models::WEAPON_MODELS.size(), std::size(GRIPS));
  for (std::size_t i = 0; i < std::size(GRIPS); ++i) {
    EXPECT_EQ(quillmere::models::WEAPON_MODELS[i].name, GRIPS[i].name);
    // Float vectors compare exactly, so a grip moved in the model table needs the same number
    // here.
    EXPECT_EQ(quillmere::models::WEAPON_MODELS[i].grip, GRIPS[i].grip) << GRIPS[i].name;
    EXPECT_EQ(quillmere::models::WEAPON_MODELS[i].support, GRIPS[i].support) << GRIPS[i].name;
  }
}

TEST(WeaponModels, MuzzleAlongMinusXWithBothHandsOnTheModel) {
  for (std::size_t i = 0; i < std::size(GRIPS); ++i) {
    SCOPED_TRACE(GRIPS[i].name);
    auto loaded = load_glb(quillmere::assetgen::build_weapon(i));
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->warnings, "");
    const auto& m = loaded->model;
    ASSERT_FALSE(m.scenes.empty());
    EXPECT_TRUE(m.skins.empty());
    EXPECT_TRUE(m.animations.empty());
    const auto box = assetgen_test::bounds(assetgen_test::world_vertices(m));
    // A model from x = -1.2 to 0.5 passes; one centred on the origin fails, as the comparison is
    // strict.
    EXPECT_GT(-box.min.x, box.max.x);  // the working end reaches farther toward -X
    EXPECT_GT(box.max.x - box.min.x, 1.0F);
    EXPECT_LT(box.min.y, 0.0F);  // the origin lies on the barrel axis
    EXPECT_GT(box.max.y, 0.0F);
    EXPECT_NEAR(box.min.z, -box.max.z, 1e-4F);
    // The points are two-dimensional; z = 0 puts them in the plane the model is symmetric about.
    for (const glm::vec2 hand : {GRIPS[i].grip, GRIPS[i].support}) {
      // On the handle's surface or inside it, no deeper than half a handle's thickness.
      EXPECT_LT(assetgen_test::surface_distance(m, glm::vec3(hand, 0.0F)), 0.08F)
          << hand.x << ", " << hand.y;
    }
  }
}

TEST(WeaponModels, ColoursAreNeutralSoBothTeamsLookAlike) {
  for (std::size_t i = 0; i < std::size(GRIPS); ++i) {
    auto loaded = load_glb(quillmere::assetgen::build_weapon(i));
    ASSERT_TRUE(loaded.has_value());
    for (const auto& mesh : loaded->model.meshes) {
      for (const auto& prim : mesh.primitives) {
        // at() throws for a primitive without vertex colours, which fails the test too.
        for (const glm::vec4 c : assetgen_test::read_accessor<glm::vec4>(
                 loaded->model, prim.attributes.at("COLOR_0"))) {
          // Alpha is left out. (0.50, 0.52, 0.49) has a spread of 0.03 and passes; (0.6, 0.5, 0.5)
          // does not.
          const float spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
          ASSERT_LT(spread, 0.05F) << GRIPS[i].name;
        }
      }
    }
    for (const auto& material : loaded->model.materials) {
      // The factor multiplies the vertex colours in glTF, so anything but white would tint them.
      const auto& f = material.pbrMetallicRoughness.baseColorFactor;
      EXPECT_EQ(f, (std::vector<double>{1.0, 1.0, 1.0, 1.0})) << GRIPS[i].name;
    }
  }
}

}  // namespace
