// A team's squad planner: ages what the team knows every frame and, once a second, rebuilds its
// danger and occupancy maps, hands out the mode's orders, gathers members at rally points and
// asks for call-outs.
#pragma once

#include <vector>

#include "bots/bot_view.hpp"
#include "bots/squad_orders.hpp"
#include "bots/squads.hpp"
#include "shared/game_rng.hpp"

namespace quillmere::bots {

inline constexpr float SQUAD_REPLAN_SECONDS = 1.0f;

// Once per team per playing frame, team 0 first. Appends at most one push request and a moving
// request for every bot that has newly taken up a team-mate's ping. Works in the scratch.
void plan_squads(const SquadView& view, SquadTeam& team, GameRng& rng, float dt,
                 std::vector<PingRequest>& requests, SquadPlanScratch& scratch);

}  // namespace quillmere::bots
