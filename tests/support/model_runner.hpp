// The headless match runner with the game's start-up group (the arena world's scene assets and
// the champion assets), the generated model files, and the champion model systems registered as
// the game registers them; optionally the match's simulation and the effect set as well.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "app/game_systems.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/ecs/query.hpp"
#include "models/champion_rig.hpp"
#include "sim/champion.hpp"
#include "support/match_runner.hpp"

namespace quillmere::testing {

// build/<preset>/assets, which the build writes beside the test binaries' folder.
inline std::filesystem::path model_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

class ModelRunner {
 public:
  // The effects, when asked for, are registered before the models: their run order after the
  // models must come from the table's orderings alone.
  explicit ModelRunner(MatchSetup setup, bool simulate = false, bool effects = false)
      : runner_(std::move(setup)) {
    eng::App& app = runner_.app();
    app.world().resource_mut_quiet<eng::AssetServer>()->set_root(model_assets());
    quillmere::app::register_startup_systems(app);
    if (simulate) quillmere::app::register_simulate_systems(app);
    if (effects) runner_.add_effects();
    quillmere::app::register_model_entry_systems(app);
    quillmere::app::register_model_systems(app);
  }

  // Runs menu frames until every file is stored, then enters the match and steps until every
  // champion's rig holds its weapon (the scenes are instanced in the frames after the entry).
  void enter_match() {
    runner_.step();
    settle();
    runner_.request(AppState::Match);
    for (int i = 0; i < 10 && !all_rigs_bound(); ++i) runner_.step();
    ASSERT_TRUE(all_rigs_bound());
    // The weapons' own scenes come one frame after the rig that spawned them.
    runner_.step(2);
  }

  void settle() {
    const eng::AssetServer& server = *runner_.world().resource<eng::AssetServer>();
    for (int i = 0; i < 5000 && !server.is_idle(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      runner_.step();
    }
    ASSERT_TRUE(server.is_idle());
    runner_.step();
  }

  // The match champions' rigs only: the menu hero's is bound in the menu frames before.
  bool all_rigs_bound() {
    eng::Query<const models::ChampionRig&, eng::With<sim::Champion>> rigs(world(), {});
    bool any = false;
    for (auto [entity, rig] : rigs) {
      if (!rig.weapon) return false;
      any = true;
    }
    return any;
  }

  // Edits every champion (and its rig) in place.
  void edit(const std::function<void(sim::Champion&, models::ChampionRig&)>& fn) {
    eng::Query<sim::Champion&, models::ChampionRig&> q(world(), {0, world().change_tick()});
    for (auto [entity, champion, rig] : q) fn(champion, rig);
  }

  MatchRunner& match() { return runner_; }
  eng::World& world() { return runner_.world(); }
  void step(int frames = 1) { runner_.step(frames); }

 private:
  MatchRunner runner_;
};

}  // namespace quillmere::testing
