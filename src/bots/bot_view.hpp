// What one run of the bot tick hands to each bot and to each team's squad planner, and the
// records it gathers for that run: hazards, sight blockers and ping requests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "abilities/intel.hpp"
#include "arena/arena.hpp"
#include "bots/nav_graph.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/ping_kind.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::bots {

// Route searches allowed per frame across all bots.
inline constexpr std::uint32_t PATH_SEARCHES_PER_FRAME = 2;

// A zone the other team's bots leave.
struct Hazard {
  glm::vec3 point{0.0f};
  float radius = 0.0f;
  // The team that owns it.
  std::uint8_t team = 0;
};

// A sphere that blocks sight but not movement.
struct SightBlocker {
  glm::vec3 point{0.0f};
  float radius = 0.0f;
};

// A ping the squad planner wants a bot to call.
struct PingRequest {
  glm::vec3 point{0.0f};
  // The bot that speaks.
  std::uint8_t slot = 0;
  callouts::PingKind kind = callouts::PingKind::Enemy;
};

struct BotView {
  const arena::Arena& arena;
  const paint::PaintGrid& paint;
  const NavGraph& nav;
  std::span<const std::uint8_t> node_owners;
  const modes::ModeState& mode;
  const abilities::Intel& intel;
  // Every champion of the match in query order: both teams, bots and persons, down or not.
  std::span<const sim::Champion* const> champion_list;
  std::span<const Hazard> hazards;
  std::span<const SightBlocker> sight_blockers;
};

struct SquadView {
  const NavGraph& nav;
  std::span<const std::uint8_t> node_owners;
  const modes::ModeState& mode;
  const sim::MatchClock& clock;
  std::span<const sim::Champion* const> champion_list;
  // Slots of every champion with a bot brain, in query order, both teams.
  std::span<const std::uint8_t> bot_slots;
  // The team's skill discipline, 0..1.
  float discipline = 0.0f;
  std::uint8_t team = 0;
};

// The first champion of the list with the slot, or none.
inline const sim::Champion* champion_with_slot(std::span<const sim::Champion* const> champions,
                                               std::uint8_t slot) {
  const auto it = std::find_if(champions.begin(), champions.end(),
                               [slot](const sim::Champion* c) { return c->slot == slot; });
  return it == champions.end() ? nullptr : *it;
}

}  // namespace quillmere::bots
