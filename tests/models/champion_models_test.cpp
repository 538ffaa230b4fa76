// Match champions as animated models, headless with the generated files: each champion's model
// binds its rig once, wears its team's skin from shared copies, holds its weapon in its right
// hand with the left hand on the support grip, hides after a knock-out and re-fits its weapons
// when its items change.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <map>
#include <set>
#include <string>

#include "catalogue/catalogue.hpp"
#include "eng/anim/animation.hpp"
#include "eng/scene/scene.hpp"
#include "eng/transform/visibility.hpp"
#include "models/champion_animation.hpp"
#include "models/champion_visuals.hpp"
#include "models/rig_posing.hpp"
#include "render/team_textures.hpp"
#include "support/model_runner.hpp"
#include "support/movement_runner.hpp"

namespace quillmere::testing {
namespace {

using models::ChampionRig;
using models::WeaponFollow;

// The id must be one the catalogue knows, because the parse result is dereferenced without a
// check.
std::uint8_t primary_row(const char* id) {
  return static_cast<std::uint8_t>(*catalogue::parse_primary_id(id));
}
std::uint8_t secondary_row(const char* id) {
  return static_cast<std::uint8_t>(*catalogue::parse_secondary_id(id));
}

// Both teams carry the same four loadouts, one of them twin pistols with a duelist.
MatchSetup mirrored_setup() {
  // Indexing by place within the team, not by slot, gives both teams the same items. The tint
  // cache test depends on this: a source used by one team only would have one copy instead of two.
  // Place 1 gets gemini and duelist, the pair that puts a second pistol in play.
  MatchSetup setup = practice_setup(modes::GameMode::PaintControl, 180.0f);
  const std::uint8_t primaries[4] = {primary_row("spitfire"), primary_row("gemini"),
                                     primary_row("broadside"), primary_row("tensor")};
  const std::uint8_t secondaries[4] = {secondary_row("splash"), secondary_row("duelist"),
                                       secondary_row("mine"), secondary_row("stim")};
  for (SlotRecord& record : setup.slots) {
    record.primary = primaries[record.team_index];
    record.secondary = secondaries[record.team_index];
  }
  return setup;
}

// Reads the transform as last propagated, so after an edit the runner must step before this shows
// the change. The entity must have a GlobalTransform.
glm::vec3 world_position(eng::World& world, eng::Entity e) {
  return world.get<eng::GlobalTransform>(e)->translation();
}

// SetUp enters the match before each test body. The helpers query the world anew on every call, so
// what they return describes the moment of the call.
class ChampionModels : public ::testing::Test {
 protected:
  void SetUp() override { runner.enter_match(); }

  // The pointers refer to components inside the world, so use them before stepping or changing it.
  std::vector<std::pair<eng::Entity, const WeaponFollow*>> weapons() {
    std::vector<std::pair<eng::Entity, const WeaponFollow*>> out;
    eng::Query<const WeaponFollow&> q(runner.world(), {});
    for (auto [entity, follow] : q) out.emplace_back(entity, &follow);
    return out;
  }
  const render::TintCache& cache() { return *runner.world().resource<render::TintCache>(); }
  // Holds copies of both components, so a test must call it again after a step to see new values.
  std::map<eng::Entity, std::pair<sim::Champion, ChampionRig>> champions() {
    std::map<eng::Entity, std::pair<sim::Champion, ChampionRig>> out;
    eng::Query<const sim::Champion&, const ChampionRig&> q(runner.world(), {});
    for (auto [entity, champion, rig] : q) out[entity] = {champion, rig};
    return out;
  }

  // gtest builds a new fixture per test, so knock-outs and item changes here do not reach other
  // tests.
  ModelRunner runner{mirrored_setup(), true};
};

TEST_F(ChampionModels, EachRigBindsOnceWithItsBonesPlayerAndWeapons) {
  const auto& assets = *runner.world().resource<models::ChampionAssets>();
  ASSERT_EQ(champions().size(), 8u);
  for (const auto& [entity, pair] : champions()) {
    const auto& [champion, rig] = pair;
    // Stops the test here because the handles are dereferenced below.
    ASSERT_TRUE(rig.player && rig.spine && rig.upper_arm && rig.forearm && rig.hand);
    EXPECT_EQ(rig.loadout[0], champion.primary);
    EXPECT_EQ(runner.world().get<eng::AnimationGraphHandle>(*rig.player)->graph,
              assets.animation_graph);
    // The match champion starts on idle, at once.
    const auto* player = runner.world().get<eng::AnimationPlayer>(*rig.player);
    EXPECT_TRUE(player->is_playing(assets.clip_nodes[models::clips::IDLE]));
    // Only place 1 of each team carries the twin pistols, so no other rig may have an off-hand
    // weapon.
    EXPECT_EQ(rig.offhand_weapon.has_value(), champion.team_index == 1);
  }
  // Two teams of four, one twin-pistol carrier each with its off-hand pistol.
  const std::size_t weapon_count = weapons().size();
  // Eight main weapons plus one off-hand pistol for each of the two carriers.
  EXPECT_EQ(weapon_count, 10u);
  const std::size_t copies = cache().copies.size();
  // If binding ran again on later frames, weapons or tinted copies would pile up during these 90.
  runner.step(90);
  EXPECT_EQ(weapons().size(), weapon_count);
  EXPECT_EQ(cache().copies.size(), copies);
  // Every clip of the graph found its clip in its file.
  const auto& graph =
      *runner.world().resource<eng::Assets<eng::AnimationGraph>>()->get(assets.animation_graph);
  for (eng::AnimationNodeIndex node : assets.clip_nodes) EXPECT_TRUE(graph.nodes[node].clip);
}

TEST_F(ChampionModels, TheTintCacheHoldsOneCopyPerTeamOfEverySourceThroughRespawnsAndMatches) {
  // Groups the copies by source. Two distinct teams per source shows none is lacking, and a total
  // of twice the sources rules out extra copies for a source and team already held.
  const auto check_cache = [&](const char* when) {
    std::map<eng::AssetId, std::set<std::uint8_t>> teams;
    for (const auto& [key, copy] : cache().copies) teams[key.source].insert(key.team);
    EXPECT_GT(teams.size(), 4u) << when;  // the kit and the weapons' finishes
    for (const auto& [source, seen] : teams) EXPECT_EQ(seen.size(), 2u) << when;
    EXPECT_EQ(cache().copies.size(), 2 * teams.size()) << when;
  };
  check_cache("at the start");
  const std::size_t copies = cache().copies.size();
  runner.edit([](sim::Champion& c, ChampionRig&) {
    c.knocked_out = true;
    // 0.05 s is three frames, so the 30 steps below leave ample time for everyone to respawn.
    c.respawn_timer = 0.05f;
  });
  runner.step(30);
  for (const auto& [entity, pair] : champions()) EXPECT_FALSE(pair.first.knocked_out);
  EXPECT_EQ(cache().copies.size(), copies);

  runner.match().request(AppState::Menu);
  runner.step(2);
  runner.match().request(AppState::Match);
  runner.step(6);
  // The copies are counted only once the new match's rigs are bound, since an unfinished bind
  // could make the count too low.
  ASSERT_TRUE(runner.all_rigs_bound());
  EXPECT_EQ(cache().copies.size(), copies);
  check_cache("in a second match");
}

TEST_F(ChampionModels, BodiesWearTheirTeamsSkinAndWeaponsStayNeutral) {
  eng::World& world = runner.world();
  const auto& server = *world.resource<eng::AssetServer>();
  const auto& materials = *world.resource<eng::Assets<eng::StandardMaterial>>();
  // Ordered by team number, since champion.team indexes it: 0 is orange, 1 is teal. The comparison
  // needs a repeated load of a path to give the same handle.
  const eng::Handle<eng::Image> skins[2] = {server.load<eng::Image>("textures/champion_orange.jpg"),
                                            server.load<eng::Image>("textures/champion_teal.jpg")};
  for (const auto& [entity, pair] : champions()) {
    const auto& [champion, rig] = pair;
    int meshes = 0;
    for (eng::Entity e : world.descendants_breadth_first(rig.model)) {
      const auto* worn = world.get<eng::MeshMaterial3d>(e);
      // Descendants without a material, such as bones, have no skin to check.
      if (worn == nullptr) continue;
      ++meshes;
      EXPECT_EQ(materials.get(worn->material)->base_color_texture, skins[champion.team]);
    }
    // Without this a model with no meshes would pass, as the loop would have compared nothing.
    EXPECT_GT(meshes, 0);
    // The weapon is searched separately because it does not sit under the model; if it did, the
    // loop above would reject its untextured material.
    for (eng::Entity e : world.descendants_breadth_first(*rig.weapon)) {
      const auto* worn = world.get<eng::MeshMaterial3d>(e);
      if (worn != nullptr) {
        EXPECT_FALSE(materials.get(worn->material)->base_color_texture);
      }
    }
  }
}

TEST_F(ChampionModels, TheWeaponSitsInTheRightHandAndTheLeftHandHoldsItsSupportGrip) {
  runner.step(60);  // the reach has grown to nearly 1
  eng::World& world = runner.world();
  for (const auto& [entity, pair] : champions()) {
    const auto& [champion, rig] = pair;
    // At a lower reach the left hand would still be partly in the clip's own pose, and the grip
    // distances below would not hold.
    ASSERT_GT(rig.reach, 0.99f);
    const WeaponFollow& follow = *world.get<WeaponFollow>(*rig.weapon);
    const glm::mat4& weapon = world.get<eng::GlobalTransform>(*rig.weapon)->matrix;
    const glm::vec2 grip = models::WEAPON_MODELS[follow.model].grip;
    // Grips are 2D points in the weapon's own plane. With z at 0 and w at 1 the matrix applies its
    // translation as well as rotation and scale.
    const glm::vec3 held = glm::vec3(weapon * glm::vec4(grip, 0.0f, 1.0f));
    // Placed from the hand's pose of the frame before, which an idle champion barely moves.
    EXPECT_LT(glm::distance(held, world_position(world, follow.bone)), 0.03f) << champion.slot;
    const glm::vec2 support = models::support_grip(follow.model);
    const glm::vec3 supported = glm::vec3(weapon * glm::vec4(support, 0.0f, 1.0f));
    const glm::vec3 shoulder = world_position(world, *rig.upper_arm);
    const glm::vec3 hand = world_position(world, *rig.hand);
    // Upper arm plus forearm is the farthest the hand can get from the shoulder, which decides
    // which of the two outcomes to expect.
    const float arm = glm::distance(shoulder, world_position(world, *rig.forearm)) +
                      glm::distance(world_position(world, *rig.forearm), hand);
    if (glm::distance(shoulder, supported) < arm) {
      EXPECT_LT(glm::distance(supported, hand), 0.05f) << int(champion.slot);
    } else {
      // Out of reach (the roller's far handle): stretched toward it along the line.
      EXPECT_NEAR(glm::distance(shoulder, hand), arm, 0.01f) << int(champion.slot);
      const glm::vec3 toward = glm::normalize(supported - shoulder);
      // A dot product above 0.99 keeps the hand within about 8 degrees of the line to the grip.
      EXPECT_GT(glm::dot(glm::normalize(hand - shoulder), toward), 0.99f) << int(champion.slot);
    }
  }
}

TEST_F(ChampionModels, AKnockedOutChampionFallsOnceAndHidesAfterOneAndAHalfSeconds) {
  eng::Entity down;
  runner.edit([&](sim::Champion& c, ChampionRig&) {
    if (c.slot == 3) knock_out_for_good(c);
  });
  // The edit callback receives no entity, so it is looked up by slot afterwards.
  for (const auto& [entity, pair] : champions())
    if (pair.first.slot == 3) down = entity;
  runner.step(1);
  // A copy from the first frame down. Its entity handles stay useful later, but changing values
  // such as reach must be fetched again.
  const ChampionRig fallen = champions()[down].second;
  EXPECT_EQ(fallen.clip, models::clips::KNOCK_OUT);
  const auto* player = runner.world().get<eng::AnimationPlayer>(*fallen.player);
  const auto& assets = *runner.world().resource<models::ChampionAssets>();
  EXPECT_EQ(player->animation(assets.clip_nodes[models::clips::KNOCK_OUT])->repeat,
            eng::RepeatMode::Once);
  // With the first step this makes 88 frames, or 1.47 s, just short of the limit. Four more make
  // 92, or 1.53 s, just past it.
  runner.step(87);  // 1.47 s down
  EXPECT_EQ(*runner.world().get<eng::Visibility>(down), eng::Visibility::Inherited);
  EXPECT_LT(champions()[down].second.reach, 0.01f);
  runner.step(4);
  EXPECT_EQ(*runner.world().get<eng::Visibility>(down), eng::Visibility::Hidden);
  // The weapon's inherited visibility is checked because hiding the champion has to reach it too.
  EXPECT_FALSE(runner.world().get<eng::InheritedVisibility>(*fallen.weapon)->visible);

  runner.edit([](sim::Champion& c, ChampionRig&) { c.knocked_out = false; });
  runner.step(2);
  // The down time must return to zero, or a later knock-out would hide the body too early.
  EXPECT_EQ(champions()[down].second.down_time, 0.0f);
  EXPECT_EQ(*runner.world().get<eng::Visibility>(down), eng::Visibility::Inherited);
  EXPECT_TRUE(runner.world().get<eng::InheritedVisibility>(*fallen.weapon)->visible);
}

TEST_F(ChampionModels, NewItemsDuringTheMatchBringNewWeaponModelsAtOnce) {
  eng::Entity changed;
  ChampionRig before;
  runner.edit([&](sim::Champion& c, ChampionRig& rig) {
    if (c.slot != 4) return;
    knock_out_for_good(c);
    c.primary = primary_row("cleaver");
    c.secondary = secondary_row("pocket_burner");
    // Keeps the old weapon's entity, which the rig no longer holds after the swap.
    before = rig;
  });
  for (const auto& [entity, pair] : champions())
    if (pair.first.slot == 4) changed = entity;
  // A single step must be enough, although the champion is still down: the swap does not wait for
  // a respawn.
  runner.step(1);
  const ChampionRig after = champions()[changed].second;
  EXPECT_FALSE(runner.world().is_alive(*before.weapon));
  ASSERT_TRUE(after.weapon && after.offhand_weapon);
  // The cleaver uses row 11, the same row that gives its scale in WEAPON_POSES below.
  EXPECT_EQ(runner.world().get<WeaponFollow>(*after.weapon)->model, 11);
  EXPECT_EQ(runner.world().get<WeaponFollow>(*after.offhand_weapon)->model, models::PISTOL_MODEL);
  // Main and off-hand weapons follow the same bone, so the second pistol is not attached to the
  // other hand.
  EXPECT_EQ(runner.world().get<WeaponFollow>(*after.weapon)->bone,
            runner.world().get<WeaponFollow>(*after.offhand_weapon)->bone);
  EXPECT_EQ(after.loadout[0], primary_row("cleaver"));
  // Placed in the same frame's post-update, drawn at its size.
  EXPECT_FLOAT_EQ(runner.world().get<eng::Transform>(*after.weapon)->scale.x,
                  models::WEAPON_POSES[11].scale);
}

// The model root under each champion: turned by the body's facing against the aim, squashed
// into the dive form and hidden once fully in it, and, for the local player alone, hidden while
// the camera boom is pressed up against its head (back to the arena's end wall at z = 24).
TEST(ModelRoot, FollowsTheFacingTheDiveFormAndTheLocalCamera) {
  ModelRunner runner{mirrored_setup(), false};
  runner.enter_match();
  struct Case {
    const char* name;
    float yaw;  // 0 faces -z, so the boom reaches back toward +z
    glm::vec3 velocity;
    bool diving;
    float body_turn;  // the model's turn against the aim, once settled
    bool local_hidden, others_hidden;
    float height;  // the model's vertical scale
  };
  const float pi = glm::pi<float>();
  const Case cases[] = {
      {"back to the wall", 0.0f, {0, 0, 0}, false, 0.0f, true, false, 1.0f},
      {"facing the wall", pi, {0, 0, 0}, false, 0.0f, false, false, 1.0f},
      {"running to its right", pi, {-5, 0, 0}, false, -pi / 2, false, false, 1.0f},
      {"in the dive form", pi, {0, 0, 0}, true, 0.0f, true, true, 0.02f},
  };
  for (const Case& c : cases) {
    // One runner serves all the cases, so every field that matters is rewritten for every
    // champion; otherwise the dive or yaw of one case would carry over. At z = 23.5 they stand
    // half a metre from the wall.
    runner.edit([&](sim::Champion& champion, ChampionRig&) {
      champion.position = {0.0f, 0.0f, 23.5f};
      champion.velocity = c.velocity;
      champion.yaw = c.yaw;
      champion.pitch = 0.0f;
      champion.submerged = c.diving;
    });
    // Gives the turn, the dive blend and the camera 40 frames to settle.
    runner.step(40);
    eng::Query<const sim::Champion&, const ChampionRig&> q(runner.world(), {});
    int locals = 0;
    for (auto [entity, champion, rig] : q) {
      const bool local = champion.controller.is_local();
      locals += local;
      const std::string what = std::string(c.name) + ", slot " + std::to_string(champion.slot);
      const eng::Visibility* shown = runner.world().get<eng::Visibility>(rig.model);
      ASSERT_NE(shown, nullptr) << what;
      EXPECT_EQ(*shown == eng::Visibility::Hidden, local ? c.local_hidden : c.others_hidden)
          << what;
      const eng::Transform& model = *runner.world().get<eng::Transform>(rig.model);
      // The model root carries a half turn on top of the body's turn. Running to its right at yaw
      // pi means travelling along -x, a travel yaw of pi/2, so the body turns by pi/2 - pi = -pi/2
      // against the aim.
      const glm::quat turn = glm::angleAxis(c.body_turn + pi, glm::vec3(0.0f, 1.0f, 0.0f));
      // A quaternion and its negative are the same rotation, hence the absolute value. 0.999
      // allows about 5 degrees.
      EXPECT_GT(std::abs(glm::dot(model.rotation, turn)), 0.999f) << what;
      EXPECT_NEAR(model.scale.y, c.height, 1e-4f) << what;
    }
    // Proves that the local expectations were really tested, and on one champion only.
    EXPECT_EQ(locals, 1) << c.name;
  }
}

}  // namespace
}  // namespace quillmere::testing
