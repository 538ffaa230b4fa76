// The real program's assembly in a window: the main menu's hero stands behind the menu holding
// the active loadout's weapon, and on the results screen of a decided match the winners line up
// on the podium, each drawn in the team's skin.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "eng/app/state.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "eng/ecs/query.hpp"
#include "eng/render/camera.hpp"
#include "eng/transform/visibility.hpp"
#include "eng/ui/style.hpp"
#include "gl/app/practice_app.hpp"
#include "gl/gl_pixels.hpp"
#include "models/champion_rig.hpp"
#include "models/champion_visuals.hpp"
#include "models/menu_hero.hpp"
#include "models/podium.hpp"
#include "models/rig_posing.hpp"
#include "shared/app_state.hpp"
#include "shared/launch_options.hpp"
#include "shared/main_camera.hpp"
#include "shared/match_result.hpp"

namespace quillmere {
namespace {

using gltest::Rgb;

constexpr glm::uvec2 WINDOW{640, 360};

class StadiumFigures : public gltest::PracticeAppTest {
 protected:
  StadiumFigures() : PracticeAppTest("stadium-figures") {}

  // Steps until `done` holds, at most `limit` frames.
  static bool step_until(eng::App& app, int limit, const std::function<bool(eng::World&)>& done) {
    for (int i = 0; i < limit; ++i) {
      app.update();
      if (done(app.world())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  static eng::Entity camera(eng::World& world) {
    eng::Query<const render::MainCamera&> q(world, {0, world.change_tick()});
    for (auto [entity, marker] : q) return entity;
    return {};
  }
  // A fixed view, as "--camera" gives one; two frames to take it.
  static void look(eng::App& app, glm::vec3 eye, glm::vec3 target) {
    app.world().resource_mut<LaunchOptions>()->camera =
        std::array<float, 6>{eye.x, eye.y, eye.z, target.x, target.y, target.z};
    app.update();
    app.update();
  }
  // The window's pixels around where `point` is seen.
  static std::vector<Rgb> patch(eng::World& world, glm::vec3 point, int half_width = 2) {
    std::vector<Rgb> out;
    const eng::Entity eye = camera(world);
    const auto at =
        eng::world_to_viewport(*world.get<eng::Projection>(eye),
                               *world.get<eng::GlobalTransform>(eye), glm::vec2(WINDOW), point);
    if (!at) return out;
    for (int dy = -4; dy <= 4; dy += 2) {
      for (int dx = -half_width; dx <= half_width; ++dx) {
        out.push_back(gltest::window_pixel(int(at->x) + dx, int(at->y) + dy, int(WINDOW.y)));
      }
    }
    return out;
  }
  static bool orange(Rgb c) { return c.r > c.g + 40 && c.r > c.b + 60; }
  // How many pixels of the two patches differ clearly, and the mean colour of those in `shown`.
  static std::pair<int, glm::vec3> difference(const std::vector<Rgb>& shown,
                                              const std::vector<Rgb>& behind) {
    int changed = 0;
    glm::vec3 sum(0.0f);
    for (std::size_t k = 0; k < shown.size() && k < behind.size(); ++k) {
      const Rgb d = glm::abs(shown[k] - behind[k]);
      if (d.r + d.g + d.b <= 40) continue;
      ++changed;
      sum += glm::vec3(shown[k]);
    }
    return {changed, changed > 0 ? sum / float(changed) : sum};
  }
};

TEST_F(StadiumFigures, TheMenuHeroHoldsTheActiveLoadoutsWeaponInTheOrangeSkin) {
  eng::App app = start({"--window", "640x360", "--weapon", "longshot"});
  const auto bound = [](eng::World& world) {
    eng::Query<const models::MenuHero&, const models::ChampionRig&> q(world, {});
    for (auto [entity, hero, rig] : q) return rig.weapon.has_value() && rig.upper_arm.has_value();
    return false;
  };
  ASSERT_TRUE(step_until(app, 3000, bound));
  // The weapon's own scene comes a frame after the rig that spawned it.
  for (int i = 0; i < 3; ++i) app.update();
  eng::World& world = app.world();
  ASSERT_EQ(world.resource<eng::State<AppState>>()->current, AppState::Menu);

  eng::Entity hero{};
  models::ChampionRig rig;
  eng::Query<const models::MenuHero&, const models::ChampionRig&> heroes(world, {});
  for (auto [entity, h, r] : heroes) {
    hero = entity;
    rig = r;
  }
  const std::uint8_t longshot = static_cast<std::uint8_t>(*catalogue::parse_primary_id("longshot"));
  EXPECT_EQ(world.get<models::MenuHero>(hero)->loadout[0], longshot);
  const eng::Entity weapon = *rig.weapon;
  const models::WeaponFollow& follow = *world.get<models::WeaponFollow>(weapon);
  EXPECT_EQ(follow.model, models::weapon_model_of(longshot));
  EXPECT_EQ(follow.owner, hero);
  // Placed and shown at the right hand: drawn at its table size, visible.
  EXPECT_EQ(world.get<eng::Transform>(weapon)->scale,
            glm::vec3(models::WEAPON_POSES[follow.model].scale));
  EXPECT_TRUE(world.get<eng::InheritedVisibility>(weapon)->visible);

  // From in front of the hero, the body and the weapon against the arena behind them.
  const glm::vec3 chest =
      world.get<eng::GlobalTransform>(hero)->translation() + glm::vec3(0.0f, 1.1f, 0.0f);
  const glm::vec3 gun = world.get<eng::GlobalTransform>(weapon)->translation();
  look(app, chest + glm::vec3(3.2f, 0.4f, 0.6f), chest);
  const std::vector<Rgb> body = patch(world, chest);
  const std::vector<Rgb> held = patch(world, gun);
  *world.get_mut<eng::Visibility>(hero) = eng::Visibility::Hidden;
  app.update();
  app.update();
  ASSERT_FALSE(body.empty());
  const auto [body_changed, skin] = difference(body, patch(world, chest));
  const auto [gun_changed, metal] = difference(held, patch(world, gun));
  EXPECT_GT(body_changed, int(body.size()) / 2);
  EXPECT_GT(gun_changed, int(held.size()) / 3);
  EXPECT_GT(skin.r, 1.3f * skin.b) << skin.r << " " << skin.g << " " << skin.b;
}

TEST_F(StadiumFigures, TheWinnersLineUpOnThePodiumBehindTheResultsScreen) {
  // The skin is counted between the kit's letters, finer than the low preset's half-resolution
  // scene keeps them apart.
  const gltest::ScopedRenderQuality full("full");
  eng::App app = start({"--window", "640x360"});
  // Team 0 won; the result lists the champions in query order, the winners among them.
  MatchResult result;
  result.winner = 0;
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    result.loadouts.push_back(PodiumLoadout{static_cast<std::uint8_t>(slot % 2),
                                            static_cast<std::uint8_t>(slot * 5), 0, 0});
  }
  app.world().insert_resource(std::move(result));
  app.world().resource_mut<eng::NextState<AppState>>()->set(AppState::Results);
  const auto podium_held = [](eng::World& world) {
    std::size_t weapons = 0;
    eng::Query<const models::WeaponFollow&> q(world, {});
    for (auto [entity, follow] : q) weapons += world.has<models::PodiumChampion>(follow.owner);
    return weapons >= 4;
  };
  ASSERT_TRUE(step_until(app, 3000, podium_held));
  for (int i = 0; i < 3; ++i) app.update();
  eng::World& world = app.world();
  ASSERT_EQ(world.resource<eng::State<AppState>>()->current, AppState::Results);

  std::vector<eng::Entity> figures;
  eng::Query<const models::PodiumChampion&> q(world, {});
  for (auto [entity, marker] : q) figures.push_back(entity);
  ASSERT_EQ(figures.size(), 4u);
  // The screen's panel stands in front of most of the line: it goes, the figures stay.
  std::vector<eng::Entity> screens;
  eng::Query<const eng::Style&, eng::Without<eng::Parent>> roots(world, {});
  for (auto [entity, style] : roots) screens.push_back(entity);
  for (eng::Entity e : screens) world.despawn(e);
  // From in front of the line, where the menu camera stands: each body against the arena.
  const glm::vec3 front{0.7114734f, 0.0f, 0.70271295f};
  const glm::vec3 middle = models::FIGURE_CENTRE + glm::vec3(0.0f, 1.1f, 0.0f);
  look(app, middle + 4.5f * front + glm::vec3(0.0f, 0.1f, 0.0f), middle);
  std::vector<glm::vec3> chests;
  std::vector<std::vector<Rgb>> shown;
  for (eng::Entity figure : figures) {
    chests.push_back(world.get<eng::GlobalTransform>(figure)->translation() +
                     glm::vec3(0.0f, 1.3f, 0.0f));
    // Wide enough to take in the skin beside the kit's white letters, whatever the pose.
    shown.push_back(patch(world, chests.back(), 6));
  }
  for (eng::Entity figure : figures) {
    *world.get_mut<eng::Visibility>(figure) = eng::Visibility::Hidden;
  }
  app.update();
  app.update();
  for (std::size_t i = 0; i < figures.size(); ++i) {
    ASSERT_FALSE(shown[i].empty()) << i;
    const auto [changed, mean] = difference(shown[i], patch(world, chests[i], 6));
    EXPECT_GT(changed, int(shown[i].size()) / 2) << i;
    // The team's skin under the kit's white letters.
    EXPECT_GT(std::count_if(shown[i].begin(), shown[i].end(), orange), int(shown[i].size()) / 5)
        << i << ": " << mean.r << " " << mean.g << " " << mean.b;
  }
}

}  // namespace
}  // namespace quillmere
