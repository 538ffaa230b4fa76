// The podium in the smallest world: the winning team's champions in result order, shoulder to
// shoulder around the hero's spot, at most four, none after a draw, gone when Results is left.
#include "models/podium.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/ecs/hierarchy.hpp"
#include "models/champion_visuals.hpp"
#include "shared/app_state.hpp"

namespace quillmere::models {
namespace {

struct Figure {
  glm::vec3 at;
  ModelLoadout model;
};

// The app starts in Match so that going to Results is a real transition, which is what runs
// spawn_podium.
class Podium : public ::testing::Test {
 protected:
  Podium() {
    app_.add_plugins(eng::MinimalPlugins{});
    app_.init_state<AppState>(AppState::Match);
    app_.insert_resource(ChampionAssets{});
    app_.add_systems(eng::OnEnter(AppState::Results), {eng::system<spawn_podium>()});
  }
  void go(AppState state) {
    app_.world().resource_mut<eng::NextState<AppState>>()->set(state);
    app_.update();
  }
  // Enters Results after a match with these champions (team, primary, secondary, special).
  std::vector<Figure> podium(std::optional<std::uint8_t> winner,
                             const std::vector<PodiumLoadout>& loadouts) {
    // The result must be in the world before go(), because spawn_podium runs during that update.
    MatchResult result;
    result.winner = winner;
    result.loadouts = loadouts;
    app_.insert_resource(std::move(result));
    go(AppState::Results);
    std::vector<Figure> out;
    eng::Query<const PodiumChampion&, const eng::Transform&> figures(app_.world(), {});
    eng::Query<const ModelLoadout&, const eng::Parent&> models(app_.world(), {});
    for (auto [entity, marker, transform] : figures) {
      EXPECT_EQ(transform.rotation.y, PODIUM_ROTATION.y);
      EXPECT_EQ(transform.rotation.w, PODIUM_ROTATION.w);
      Figure figure{transform.translation, {}};
      // A figure's loadout sits on its child model, so it is found by matching the parent. A
      // figure without a model keeps a default loadout. Figures are returned in query order, which
      // the tests compare with result order.
      for (auto [model, loadout, parent] : models)
        if (parent.entity == entity) figure.model = loadout;
      out.push_back(figure);
    }
    return out;
  }
  eng::App app_;
};

// Figure positions along the line (-0.70271295, 0, 0.7114734) through (0, 2.5, 0).
void expect_spacing(const std::vector<Figure>& figures, const std::vector<float>& ds) {
  // Guards the indexing below; on a mismatch it leaves this helper, not the calling test.
  ASSERT_EQ(figures.size(), ds.size());
  // The direction has length 1, so ds are distances from the centre: 1.55 gives x = -1.0892 and z
  // = 1.1028.
  for (std::size_t i = 0; i < ds.size(); ++i) {
    EXPECT_NEAR(figures[i].at.x, -0.70271295f * ds[i], 1e-5f) << i;
    EXPECT_EQ(figures[i].at.y, 2.5f) << i;
    EXPECT_NEAR(figures[i].at.z, 0.7114734f * ds[i], 1e-5f) << i;
  }
}

// Team 1 owns entries 1, 3 and 4, so primaries 5, 9 and 12 must stand in that order. With three
// figures, place i is (i - 1) * 1.55.
TEST_F(Podium, ThreeWinnersStandInResultOrderAroundTheCentre) {
  const std::vector<Figure> figures =
      podium(1, {{0, 1, 1, 1}, {1, 5, 3, 2}, {0, 2, 2, 2}, {1, 9, 8, 7}, {1, 12, 11, 10}});
  expect_spacing(figures, {-1.55f, 0.0f, 1.55f});
  const std::uint8_t primaries[] = {5, 9, 12};
  for (std::size_t i = 0; i < figures.size(); ++i) {
    EXPECT_EQ(figures[i].model.primary, primaries[i]);
    EXPECT_EQ(figures[i].model.team, 1);
    EXPECT_EQ(figures[i].model.clip, clips::VICTORY);
  }
  EXPECT_EQ(figures[2].model.secondary, 11);
  EXPECT_EQ(figures[2].model.special, 10);
}

TEST_F(Podium, OneWinnerStandsOnTheCentreAndAtMostFourStand) {
  expect_spacing(podium(0, {{0, 3, 3, 3}, {1, 4, 4, 4}}), {0.0f});
  // Leaving Results clears the first figure and makes the next podium() call a fresh entry.
  go(AppState::Menu);
  const std::vector<PodiumLoadout> six(6, PodiumLoadout{1, 0, 0, 0});
  // The line is centred on the four who stand, not on all six: place i is (i - 1.5) * 1.55, so the
  // first is at -2.325.
  expect_spacing(podium(1, six), {-2.325f, -0.775f, 0.775f, 2.325f});
}

TEST_F(Podium, ADrawShowsNoneAndLeavingResultsTakesTheFiguresAway) {
  EXPECT_TRUE(podium(std::nullopt, {{0, 1, 1, 1}, {1, 2, 2, 2}}).empty());
  go(AppState::Menu);
  // Two figures must really stand here, or the zero counts after leaving would prove nothing.
  EXPECT_EQ(podium(0, {{0, 1, 1, 1}, {0, 2, 2, 2}}).size(), 2u);
  go(AppState::Menu);
  eng::Query<const PodiumChampion&> figures(app_.world(), {});
  EXPECT_EQ(figures.count(), 0u);
  // The models are separate entities, so they are counted too in case one outlives its figure.
  eng::Query<const ModelLoadout&> models(app_.world(), {});
  EXPECT_EQ(models.count(), 0u);
}

}  // namespace
}  // namespace quillmere::models
