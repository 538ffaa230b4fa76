// What a bot does in each of its six modes: where it goes, what it looks at, and when it jumps
// or fires on its own; and the Work mode's painting on the way.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "bots/bot_brain.hpp"
#include "bots/bot_skill.hpp"
#include "bots/bot_view.hpp"
#include "bots/enemy_memory.hpp"
#include "bots/squads.hpp"
#include "bots/tactical_spots.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace quillmere::bots {

// A bot never chases deeper than this into the enemy's half.
inline constexpr float LANE_LIMIT_X = 17.28f;

// Everything one mode behaviour reads and writes.
struct ModeContext {
  const sim::Champion& champion;
  BotBrain& brain;
  const BotView& view;
  const SquadTeam& team;
  const skill::BotTuning& tuning;
  GameRng& rng;
  float dt = 0.0f;
  // The aim target's memory entry.
  const std::optional<EnemyMemory>& target;
  // For the spot choices.
  std::span<const glm::vec3> friends;
  std::span<const SpotThreat> threats;
  float height_weight = 0.0f;
  std::uint32_t samples = 0;
  // The spot choices' list of the threats' sectors, kept by the caller.
  std::vector<std::uint32_t>& threat_sectors;
};

struct ModeWish {
  // Replaces the route's move.
  std::optional<glm::vec2> direct_move;
  std::optional<glm::vec3> look_point;
  bool jump = false;
  bool fire = false;
};

// The distance a fighting bot tries to keep from its target, metres.
float engage_distance(const sim::Champion& champion);

// Weapons that want height and a steady stance: spinners, chargers, marksman rifles, bows and
// any primary that slows its user while firing.
bool steady_weapon(const sim::Champion& champion);

// A tactical spot for the mode: the chosen node's position, or none.
std::optional<glm::vec3> pick_mode_spot(const ModeContext& context, glm::vec3 centre, float radius,
                                        SpotKind kind, bool within_radius = false);

// The chase point held out of the enemy's deep half.
glm::vec3 lane_limited(glm::vec3 point, std::uint8_t team);

// True when 1.3 m along the unit direction from the champion a nav cell holds a node within
// [-0.7, +0.62] m of its height.
bool footing_ahead(const NavGraph& nav, const sim::Champion& champion, glm::vec2 direction);

// The behaviour of the brain's mode.
ModeWish act_out_mode(const ModeContext& context);

// The Work mode: the squad member's order (or the arena's centre) turned into a spot to go to.
void act_out_work(const ModeContext& context);

// The Work painting: a floor point to paint on the way when it is safe and ink allows; the
// brain's paint target, or none.
std::optional<glm::vec3> work_paint_target(const ModeContext& context);

}  // namespace quillmere::bots
