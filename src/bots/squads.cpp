// The squads' start value and their reset on entering a match.
#include "bots/squads.hpp"

#include <algorithm>

namespace quillmere::bots {

// Looks up squads and member records, cools the ping timers and restores the start state. The
// lookups mask their argument instead of checking it, so whatever byte comes in stays inside the
// arrays: team 2 lands on team 0, slot 16 on record 0.
Squads default_squads() { return Squads{}; }

SquadTeam& squad_team(Squads& squads, std::uint8_t team) { return squads.teams[team & 1u]; }

const SquadTeam& squad_team(const Squads& squads, std::uint8_t team) {
  return squads.teams[team & 1u];
}

SquadMember& squad_member(SquadTeam& team, std::uint8_t slot) { return team.members[slot & 15u]; }

const SquadMember& squad_member(const SquadTeam& team, std::uint8_t slot) {
  return team.members[slot & 15u];
}

void count_down_ping_cooldowns(Squads& squads, float dt) {
  for (SquadTeam& team : squads.teams) team.ping_cooldown = std::max(team.ping_cooldown - dt, 0.0f);
}

void cool_bot_pings(eng::Res<eng::Time> time, eng::ResMut<Squads> squads) {
  count_down_ping_cooldowns(*squads, time->delta_secs());
}

void reset_squads(eng::ResMut<Squads> squads, eng::ResMut<Stimuli> stimuli,
                  eng::ResMut<BotStats> stats) {
  *squads = default_squads();
  // Clearing empties the lists but keeps their capacity for the next match.
  stimuli->hits.clear();
  stimuli->knockouts.clear();
  stimuli->pings.clear();
  *stats = BotStats{};
}

}  // namespace quillmere::bots
