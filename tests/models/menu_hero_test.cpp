// The menu hero in the smallest world: it stands exactly in Menu, Lobby and Armory with the
// active loadout, is replaced when any of the three rows changes, and goes with its model in
// every other state.
#include "models/menu_hero.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "catalogue/catalogue.hpp"
#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "models/champion_rig.hpp"
#include "models/champion_visuals.hpp"
#include "profile/profile.hpp"

namespace quillmere::models {
namespace {

// No hero exists after construction: update_menu_hero runs in Update, so each test needs an
// app_.update() before it looks for one.
class MenuHeroes : public ::testing::Test {
 protected:
  MenuHeroes() {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.init_state<AppState>(AppState::Menu);
    app_.insert_resource(profile::default_profile());
    app_.insert_resource(ChampionAssets{});
    app_.add_systems(eng::Update, {eng::system<update_menu_hero>()});
  }
  // The state is only requested here and changes inside the update. The tests rely on the hero
  // system seeing the new state within that same update, so one call is enough.
  void go(AppState state) {
    app_.world().resource_mut<eng::NextState<AppState>>()->set(state);
    app_.update();
  }
  std::vector<eng::Entity> heroes() {
    std::vector<eng::Entity> out;
    eng::Query<const MenuHero&> q(app_.world(), {});
    for (auto [entity, hero] : q) out.push_back(entity);
    return out;
  }
  // Models are counted apart from heroes so that a model left behind by a removed hero, or a
  // second one under the same hero, shows up.
  std::size_t models() {
    eng::Query<const ModelLoadout&> q(app_.world(), {});
    return q.count();
  }
  // Returns a reference into the profile resource, so an edit is in the world at once, but the
  // hero follows it only at the next update.
  profile::SavedLoadout& active() {
    profile::Profile& p = *app_.world().resource_mut<profile::Profile>();
    return p.loadouts[p.active];
  }
  eng::App app_;
};

TEST_F(MenuHeroes, StandsInTheMenuStatesOnlyAndComesBackAsANewHero) {
  app_.update();
  ASSERT_EQ(heroes().size(), 1u);
  const eng::Entity first = heroes()[0];
  struct Case {
    AppState state;
    bool shown;
  };
  // The order matters: Lobby and Armory follow Menu with the hero kept on show, Options takes it
  // away, and Menu has to bring one back. Results comes after Match, so it is checked with no hero
  // to remove.
  for (const Case c :
       {Case{AppState::Lobby, true}, Case{AppState::Armory, true}, Case{AppState::Options, false},
        Case{AppState::Menu, true}, Case{AppState::Match, false}, Case{AppState::Results, false},
        Case{AppState::Menu, true}}) {
    go(c.state);
    EXPECT_EQ(heroes().size(), c.shown ? 1u : 0u) << int(c.state);
    // The model goes with its hero.
    EXPECT_EQ(models(), c.shown ? 1u : 0u) << int(c.state);
  }
  // The last step ends with a hero standing, so the counts could not tell a rebuilt hero from the
  // first one; the dead entity can.
  EXPECT_FALSE(app_.world().is_alive(first)) << "Options removed the first hero";
}

// The loadout is set before the first update, so this checks a hero spawned with these rows, not
// one replaced after a change.
TEST_F(MenuHeroes, HoldsTheActiveLoadoutInTheOrangeSkinWithItsRigReaching) {
  active().primary = "longshot";
  active().secondary = "duelist";
  active().special = "monsoon";
  app_.update();
  ASSERT_EQ(heroes().size(), 1u);
  eng::World& world = app_.world();
  const eng::Entity hero = heroes()[0];
  const std::uint8_t primary = static_cast<std::uint8_t>(*catalogue::parse_primary_id("longshot"));
  const std::uint8_t secondary =
      static_cast<std::uint8_t>(*catalogue::parse_secondary_id("duelist"));
  const std::uint8_t special = static_cast<std::uint8_t>(*catalogue::parse_special_id("monsoon"));
  // The hero keeps catalogue rows, not id strings, in the order primary, secondary, special.
  EXPECT_EQ(world.get<MenuHero>(hero)->loadout,
            (std::array<std::uint8_t, 3>{primary, secondary, special}));
  const eng::Transform& at = *world.get<eng::Transform>(hero);
  EXPECT_EQ(at.translation, glm::vec3(0.0f, 2.5f, 0.0f));
  EXPECT_NEAR(glm::angle(at.rotation), 1.75f, 1e-5f);
  // The angle alone does not give the direction of the turn. With sin(1.75 / 2) = 0.76754, a y of
  // minus that value means the whole turn is about the negative y axis.
  EXPECT_NEAR(at.rotation.y, -0.7675435f, 1e-6f);
  EXPECT_EQ(at.scale, glm::vec3(1.0f));

  const ChampionRig& rig = *world.get<ChampionRig>(hero);
  EXPECT_EQ(rig.reach, 1.0f);
  EXPECT_EQ(rig.clip, clips::HERO);
  EXPECT_EQ(rig.body_yaw, 0.0f);
  EXPECT_FALSE(rig.weapon) << "bound when the model's scene is ready";
  // The model is a separate child entity reached through the rig. It carries its own copy of the
  // rows, which must match those on the hero.
  ASSERT_EQ(world.get<eng::Parent>(rig.model)->entity, hero);
  const ModelLoadout& model = *world.get<ModelLoadout>(rig.model);
  EXPECT_EQ(model.clip, clips::HERO);
  EXPECT_EQ(model.team, 0);
  EXPECT_EQ(model.primary, primary);
  EXPECT_EQ(model.secondary, secondary);
  EXPECT_EQ(model.special, special);
}

TEST_F(MenuHeroes, AnyChangedRowReplacesTheHeroAndAnUnchangedLoadoutKeepsIt) {
  app_.update();
  const eng::Entity first = heroes()[0];
  app_.update();
  // Comparing entities, not counts, catches a hero that is rebuilt on every update.
  EXPECT_EQ(heroes(), std::vector<eng::Entity>{first});
  struct Case {
    const char* name;
    void (*change)(profile::SavedLoadout&);
  };
  // The changes add up on one profile, so each must differ from the value held before it; a step
  // that set the same id again would replace nothing.
  const Case cases[] = {
      {"special", [](profile::SavedLoadout& l) { l.special = "lance"; }},
      {"secondary", [](profile::SavedLoadout& l) { l.secondary = "duelist"; }},
      {"primary", [](profile::SavedLoadout& l) { l.primary = "wasp"; }},
  };
  eng::Entity previous = first;
  for (const Case& c : cases) {
    c.change(active());
    app_.update();
    ASSERT_EQ(heroes().size(), 1u) << c.name;
    EXPECT_NE(heroes()[0], previous) << c.name;
    EXPECT_FALSE(app_.world().is_alive(previous)) << c.name;
    EXPECT_EQ(models(), 1u) << c.name;
    // Each case is measured against the hero the previous case produced.
    previous = heroes()[0];
  }
}

}  // namespace
}  // namespace quillmere::models
