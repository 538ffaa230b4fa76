// Which weapon models a loadout draws, and the entities the spawn operations make.
#include "models/champion_visuals.hpp"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/catalogue.hpp"
#include "eng/ecs/world.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/visibility.hpp"
#include "render/team_textures.hpp"

namespace quillmere::models {
namespace {

// The parse result is dereferenced without a check, so the id must be one the catalogue knows.
std::uint8_t primary_row(const char* id) {
  return static_cast<std::uint8_t>(*catalogue::parse_primary_id(id));
}
std::uint8_t secondary_row(const char* id) {
  return static_cast<std::uint8_t>(*catalogue::parse_secondary_id(id));
}

TEST(WeaponModelOf, EachPrimaryDrawsTheModelOfItsClass) {
  struct Case {
    const char* primary;
    const char* model;
  };
  const Case cases[] = {
      {"spitfire", "spitfire"}, {"kestrel", "spitfire"}, {"broadside", "broadside"},
      {"longshot", "longshot"}, {"ranger", "longshot"},  {"wasp", "w_smg"},
      {"gatekeeper", "w_lmg"},  {"cyclone", "w_lmg"},    {"breacher", "w_shotgun"},
      {"popgun", "w_launcher"}, {"comet", "w_launcher"}, {"bucketeer", "w_bucket"},
      {"bristle", "w_brush"},   {"tensor", "w_bow"},     {"bulwark", "w_brella"},
      {"cleaver", "w_blade"},   {"gemini", "w_pistol"},  {"twinfang", "w_pistol"},
  };
  for (const Case& c : cases) {
    // weapon_model_of gives an index into WEAPON_MODELS. Comparing the name found there, not the
    // index, keeps the cases readable and independent of the order of that table.
    EXPECT_EQ(WEAPON_MODELS[weapon_model_of(primary_row(c.primary))].name, c.model) << c.primary;
  }
  // Rows are taken modulo the table.
  EXPECT_EQ(weapon_model_of(primary_row("wasp") + 40), weapon_model_of(primary_row("wasp")));
}

TEST(DrawsOffhandPistol, OnlyThePistolSecondariesModuloTheTable) {
  // Walking the catalogue itself means a secondary added later is checked without touching this
  // test.
  for (std::size_t row = 0; row < catalogue::SECONDARIES.size(); ++row) {
    const bool pistol = catalogue::SECONDARIES[row].kind == catalogue::SecondaryKind::Pistol;
    EXPECT_EQ(draws_offhand_pistol(static_cast<std::uint8_t>(row)), pistol)
        << catalogue::SECONDARIES[row].id;
    // Row 0 asked for as 18 must answer like row 0, and so on up the table. The cast back to a
    // byte holds the full sum as long as row + 18 stays below 256.
    EXPECT_EQ(draws_offhand_pistol(static_cast<std::uint8_t>(row + 18)), pistol);
  }
}

class Spawns : public ::testing::Test {
 protected:
  Spawns() {
    // Each model gets its own made-up asset id, 100 for model 0, 102 for model 2, so a test can
    // tell from a SceneRoot which model was chosen without loading a scene.
    for (std::size_t m = 0; m < scenes.size(); ++m)
      scenes[m] = eng::Handle<eng::Scene>{eng::AssetId{100 + m}};
    owner = world.spawn();
    bone = world.spawn();
  }
  WeaponModels spawn(std::uint8_t primary, std::uint8_t secondary) {
    eng::CommandQueue queue;
    eng::Commands commands(world, queue);
    const WeaponModels made =
        spawn_weapon_model(commands, scenes, bone, owner, 1, pack_loadout(primary, secondary, 3));
    // The spawn is only queued until this point. The queue has to be applied before a test reads
    // components from the returned entities.
    queue.apply(world);
    return made;
  }

  eng::World world;
  std::array<eng::Handle<eng::Scene>, WEAPON_MODELS.size()> scenes{};
  eng::Entity owner, bone;
};

// The primary and the secondary both draw the pistol model here, so the offhand flag is what tells
// the two entities apart.
TEST_F(Spawns, TwinPistolsWithADuelistHoldTwoPistols) {
  const WeaponModels made = spawn(primary_row("gemini"), secondary_row("duelist"));
  // Stops the test before the optional is dereferenced below.
  ASSERT_TRUE(made.offhand);
  const WeaponFollow& primary = *world.get<WeaponFollow>(made.primary);
  const WeaponFollow& offhand = *world.get<WeaponFollow>(*made.offhand);
  EXPECT_EQ(primary.model, PISTOL_MODEL);
  EXPECT_EQ(primary.offhand, 0);
  EXPECT_EQ(offhand.model, PISTOL_MODEL);
  EXPECT_EQ(offhand.offhand, 1);
  for (eng::Entity e : {made.primary, *made.offhand}) {
    EXPECT_EQ(world.parent_of(e), owner);
    EXPECT_EQ(world.get<WeaponFollow>(e)->bone, bone);
    EXPECT_EQ(world.get<eng::SceneRoot>(e)->scene, scenes[PISTOL_MODEL]);
    EXPECT_EQ(world.get<render::Tinted>(e)->team, 1);
    EXPECT_FALSE(world.has<render::TeamKit>(e));
    // Drawn from the first placement on.
    EXPECT_EQ(world.get<eng::Transform>(e)->scale, glm::vec3(0.0f));
    // Visibility is already Inherited, so the zero scale alone keeps a new weapon unseen until
    // follow_weapon_bones writes its drawn scale.
    EXPECT_EQ(*world.get<eng::Visibility>(e), eng::Visibility::Inherited);
  }
}

// The longshot is entry 2 of WEAPON_MODELS, hence the literal 2 and the scene with id 102.
TEST_F(Spawns, AnyOtherSecondaryHoldsThePrimaryAlone) {
  const WeaponModels made = spawn(primary_row("longshot"), secondary_row("splash"));
  EXPECT_FALSE(made.offhand);
  EXPECT_EQ(world.get<WeaponFollow>(made.primary)->model, 2);
  EXPECT_EQ(world.get<eng::SceneRoot>(made.primary)->scene, scenes[2]);
}

}  // namespace
}  // namespace quillmere::models
