// A bots-only match: eight bot slots driven by the game's own bots through the whole match path,
// with a watchdog over every frame of play (bots that want to move but stay on one spot, anyone
// outside the arena) and the objective figures a mode's play should show.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <set>
#include <string>
#include <vector>

#include "bots/bot_brain.hpp"
#include "bots/nav_graph.hpp"
#include "eng/core/time.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/bot_stats.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "support/mode_suite.hpp"

namespace quillmere::testing {

// A living bot that wants to go somewhere more than this far away yet stays within
// WATCH_RADIUS of one point for longer than WATCH_SECONDS is stuck.
inline constexpr float WATCH_RADIUS = 0.5f;
inline constexpr float WATCH_SECONDS = 8.0f;
inline constexpr float WATCH_TARGET_AWAY = 1.0f;
// The arena's walls stand at x = +-36 and z = +-24; the floor is at 0.
inline constexpr float ARENA_HALF_X = 36.5f;
inline constexpr float ARENA_HALF_Z = 24.5f;
inline constexpr float ARENA_LOWEST = -1.0f;

inline MatchSetup bots_only_setup(modes::GameMode mode, float length) {
  MatchSetup setup = practice_setup(mode, length);
  for (SlotRecord& slot : setup.slots) slot.controller = Controller::bot();
  return setup;
}

struct BotWatch {
  struct Stay {
    glm::vec3 point{0.0f};
    float seconds = 0.0f;
  };
  std::array<Stay, 8> stays{};
  // The longest stay of a bot that wanted to move, and where.
  float longest_stay = 0.0f;
  std::uint8_t longest_slot = 0;
  glm::vec3 longest_point{0.0f};
  // Champion frames outside the arena, and the first such place.
  std::uint32_t outside = 0;
  glm::vec3 first_outside{0.0f};
  // Zone owner changes to each team.
  std::array<std::uint32_t, 2> captures{};
  std::vector<std::optional<std::uint8_t>> owners;
  // Knock-outs scored by each team, as of the last frame of play.
  std::array<std::uint32_t, 2> knockouts{};
  // Ids of the cores seen taken.
  std::set<std::uint32_t> cores_taken;
  float played = 0.0f;
};

inline void watch_bots(eng::Res<eng::Time> time, eng::Res<sim::MatchClock> clock,
                       eng::Res<modes::ModeState> mode,
                       eng::Query<const sim::Champion&, const bots::BotBrain&> bots,
                       eng::Query<const sim::Champion&> champions, eng::ResMut<BotWatch> watch) {
  if (clock->phase != sim::MatchPhase::Playing) return;
  BotWatch& w = *watch;
  const float dt = time->delta_secs();
  w.played += dt;
  for (auto [entity, c, brain] : bots) {
    BotWatch::Stay& stay = w.stays[c.slot % w.stays.size()];
    const bool wants_to_move =
        !c.knocked_out && brain.task.move_target &&
        glm::distance(*brain.task.move_target, c.position) > WATCH_TARGET_AWAY;
    if (!wants_to_move || glm::distance(stay.point, c.position) > WATCH_RADIUS) {
      stay = {c.position, 0.0f};
      continue;
    }
    stay.seconds += dt;
    if (stay.seconds > w.longest_stay) {
      w.longest_stay = stay.seconds;
      w.longest_slot = c.slot;
      w.longest_point = stay.point;
    }
  }
  w.knockouts = {};
  for (auto [entity, c] : champions) {
    w.knockouts[c.team & 1u] += c.knockouts;
    const bool inside = std::abs(c.position.x) <= ARENA_HALF_X &&
                        std::abs(c.position.z) <= ARENA_HALF_Z && c.position.y >= ARENA_LOWEST;
    if (inside) continue;
    if (w.outside == 0) w.first_outside = c.position;
    ++w.outside;
  }
  w.owners.resize(mode->zones.size());
  for (std::size_t i = 0; i < mode->zones.size(); ++i) {
    const std::optional<std::uint8_t> owner = mode->zones[i].owner;
    if (owner && owner != w.owners[i]) ++w.captures[*owner & 1u];
    w.owners[i] = owner;
  }
  for (const modes::Core& core : mode->cores) {
    if (core.taken) w.cores_taken.insert(core.id);
  }
}

// Floor paint of each team (index team) on each half (index 0 west, 1 east), counted over the
// navigation nodes' floor cells.
inline std::array<std::array<std::uint32_t, 2>, 2> paint_by_half(const bots::NavGraph& nav,
                                                                 const paint::PaintGrid& grid) {
  std::array<std::array<std::uint32_t, 2>, 2> counts{};
  for (const bots::NavNode& node : nav.nodes) {
    for (const std::uint32_t cell : node.paint_cells) {
      if (cell == bots::NO_INDEX) continue;
      const std::uint8_t value = bots::paint_value(grid, cell);
      if (value == 0) continue;
      ++counts[(value - 1) & 1u][node.position.x < 0.0f ? 0 : 1];
    }
  }
  return counts;
}

class BotMatch {
 public:
  explicit BotMatch(modes::GameMode mode, float length, std::uint32_t seed = RUNNER_SEED)
      : suite_(bots_only_setup(mode, length), LaunchOptions{}, seed, ModeSuite::Drivers::Bots) {
    eng::App& app = suite_.runner().app();
    app.init_resource<BotWatch>();
    app.add_systems(eng::Update, {eng::system<watch_bots>()})
        .run_if(eng::in_state(AppState::Match));
  }

  bool play(int frame_limit) { return suite_.play(frame_limit); }
  ModeSuite& suite() { return suite_; }
  const BotWatch& watch() { return suite_.resource<BotWatch>(); }
  const bots::BotStats& stats() { return suite_.resource<bots::BotStats>(); }
  const modes::ModeState& mode() { return suite_.resource<modes::ModeState>(); }

  std::array<std::array<std::uint32_t, 2>, 2> paint_by_half() {
    return testing::paint_by_half(suite_.resource<bots::NavGraph>(),
                                  suite_.resource<paint::PaintGrid>());
  }

 private:
  ModeSuite suite_;
};

}  // namespace quillmere::testing
