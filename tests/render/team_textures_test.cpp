// Team copies of model materials in a small world: one copy per source material and team,
// shared through the cache, the skin only on TeamKit models, and unknown sources left alone.
#include "render/team_textures.hpp"

#include <gtest/gtest.h>

#include "eng/asset/asset_server.hpp"
#include "eng/asset/assets.hpp"
#include "eng/ecs/world.hpp"

namespace quillmere::render {
namespace {

// GoogleTest builds a new fixture for each test, so the cache starts empty and the exact copy
// counts below don't depend on test order.
class TeamTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder needn't exist, because the tests compare image handles and never look at pixels.
    world.insert_resource(eng::AssetServer(std::filesystem::path("/nonexistent")));
    world.init_resource<eng::Assets<eng::StandardMaterial>>();
    world.init_resource<TintCache>();
    auto& materials = *world.resource_mut<eng::Assets<eng::StandardMaterial>>();
    // The two sources differ in roughness and metallic, so a copy can be traced back to its source
    // by its values.
    kit = materials.add({.base_color = {1, 1, 1, 1}, .perceptual_roughness = 0.55f});
    metal = materials.add({.metallic = 0.85f});
  }
  // A model root with one mesh child per material, one level deeper for the second.
  eng::Entity model(std::uint8_t team, bool kit_skin,
                    std::vector<eng::Handle<eng::StandardMaterial>> parts) {
    const eng::Entity root = world.spawn(Tinted{team});
    if (kit_skin) world.insert(root, TeamKit{});
    eng::Entity at = root;
    for (auto part : parts) {
      // Each mesh hangs under the previous one, so the parts form a chain and a pass that only
      // visited direct children would miss the second.
      const eng::Entity mesh = world.spawn(eng::MeshMaterial3d{part});
      world.add_child(at, mesh);
      at = mesh;
    }
    return root;
  }
  // With one mesh per level, breadth-first order gives back the order of `parts`, so index i is
  // part i. Every descendant must carry a material, as the pointer is dereferenced unchecked.
  std::vector<eng::Handle<eng::StandardMaterial>> worn(eng::Entity root) {
    std::vector<eng::Handle<eng::StandardMaterial>> out;
    for (eng::Entity e : world.descendants_breadth_first(root))
      out.push_back(world.get<eng::MeshMaterial3d>(e)->material);
    return out;
  }
  // The handle must be in the store, because the lookup result is dereferenced without a check.
  const eng::StandardMaterial& material(eng::Handle<eng::StandardMaterial> h) {
    return *world.resource<eng::Assets<eng::StandardMaterial>>()->get(h);
  }
  const TintCache& cache() { return *world.resource<TintCache>(); }

  eng::World world;
  eng::Handle<eng::StandardMaterial> kit, metal;
};

TEST_F(TeamTextures, EachTeamGetsOneSharedCopyPerSourceMaterial) {
  const eng::Entity a = model(1, false, {kit, metal});
  const eng::Entity b = model(1, false, {metal});
  const eng::Entity c = model(0, false, {metal});
  for (eng::Entity e : {a, b, c}) apply_team_textures(world, e);
  // Four meshes need three copies: kit for team 1, metal for team 1 (worn by both a and b) and
  // metal for team 0.
  EXPECT_EQ(cache().copies.size(), 3u);
  const auto worn_a = worn(a);
  EXPECT_NE(worn_a[0], kit);
  EXPECT_EQ(worn_a[1], worn(b)[0]);  // team-mates share the copy
  EXPECT_NE(worn(c)[0], worn(b)[0]);
  // Without TeamKit the copy is the source's values, textures and all.
  EXPECT_EQ(material(worn_a[1]).metallic, 0.85f);
  EXPECT_FALSE(material(worn_a[0]).base_color_texture);
}

TEST_F(TeamTextures, TeamKitCopiesWearTheTeamsSkin) {
  const eng::Entity orange = model(0, true, {kit});
  const eng::Entity teal = model(1, true, {kit});
  apply_team_textures(world, orange);
  apply_team_textures(world, teal);
  const auto& server = *world.resource<eng::AssetServer>();
  // Loading a path again has to return an equal handle for this comparison to work.
  EXPECT_EQ(material(worn(orange)[0]).base_color_texture,
            server.load<eng::Image>("textures/champion_orange.jpg"));
  EXPECT_EQ(material(worn(teal)[0]).base_color_texture,
            server.load<eng::Image>("textures/champion_teal.jpg"));
  // The skin replaces the base colour texture only as far as checked here; the roughness still
  // comes from `kit`.
  EXPECT_FLOAT_EQ(material(worn(teal)[0]).perceptual_roughness, 0.55f);
}

TEST_F(TeamTextures, UntintedRootsAndUnstoredSourcesAreLeftAlone) {
  const eng::Entity plain = model(0, false, {metal});
  // `model` always tags its root, so the tag is taken off again to get an untinted one.
  world.remove<Tinted>(plain);
  apply_team_textures(world, plain);
  EXPECT_EQ(worn(plain)[0], metal);
  // This id was never added to the store, so there are no values to copy and the mesh has to keep
  // its handle.
  const eng::Handle<eng::StandardMaterial> missing{eng::AssetId{424242}};
  const eng::Entity waiting = model(1, false, {missing});
  apply_team_textures(world, waiting);
  EXPECT_EQ(worn(waiting)[0], missing);
  // Covers both calls above: neither the untinted root nor the unstored source may leave an entry
  // behind.
  EXPECT_TRUE(cache().copies.empty());
}

}  // namespace
}  // namespace quillmere::render
