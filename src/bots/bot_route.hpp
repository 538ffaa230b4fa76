// How a bot gets where its mode wants: route planning within the frame's search budget,
// waypoint following with pads, step-ups and climbs (painting a wall before climbing it), the
// stuck escalation, keeping apart from team-mates, and the wall-painting aim.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>

#include "bots/bot_brain.hpp"
#include "bots/bot_skill.hpp"
#include "bots/bot_view.hpp"
#include "bots/path_search.hpp"
#include "bots/squads.hpp"
#include "shared/bot_stats.hpp"
#include "shared/game_rng.hpp"
#include "sim/champion.hpp"

namespace quillmere::bots {

// Team-mates closer than this push each other apart.
inline constexpr float SEPARATION_DISTANCE = 1.3f;

struct RouteStep {
  glm::vec2 move{0.0f};
  bool jump = false;
  // Hold the dive button to climb.
  bool climb = false;
  // Paint this wall point before climbing.
  std::optional<glm::vec3> wall_point;
};

// The vector scaled down to length 1 when longer.
glm::vec2 limit_to_unit(glm::vec2 v);

// Plans when the goal changed or the re-plan timer ran out (and the budget allows), then follows
// the route. Only while the brain has a move target.
RouteStep follow_route(const sim::Champion& champion, BotBrain& brain, const BotView& view,
                       SquadTeam& team, const skill::BotTuning& tuning, GameRng& rng,
                       std::uint32_t& path_budget, PathSearchScratch& search, BotStats& stats,
                       float dt);

// Without a move target the route and the member's sector claims are dropped.
void drop_route(const sim::Champion& champion, BotBrain& brain, SquadTeam& team);

// The move pushed away from every living team-mate nearer than SEPARATION_DISTANCE.
glm::vec2 separate(const sim::Champion& champion, std::span<const sim::Champion* const> champions,
                   glm::vec2 move);

// Turns the view onto the wall point (a second turn this tick, at full turn speed) and writes
// it to the intent; returns whether to fire at it: facing it closely enough with ink to spare.
bool paint_wall(const sim::Champion& champion, BotBrain& brain, glm::vec3 wall_point,
                const skill::BotTuning& tuning, GameRng& rng, float dt, sim::Intent& intent);

}  // namespace quillmere::bots
