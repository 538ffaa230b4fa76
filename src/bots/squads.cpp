// The squads' start value and their reset on entering a match.
#include "bots/squads.hpp"

namespace quillmere::bots {

Squads default_squads() { return Squads{}; }

SquadTeam& squad_team(Squads& squads, std::uint8_t team) { return squads.teams[team & 1u]; }

const SquadTeam& squad_team(const Squads& squads, std::uint8_t team) {
  return squads.teams[team & 1u];
}

SquadMember& squad_member(SquadTeam& team, std::uint8_t slot) { return team.members[slot & 15u]; }

const SquadMember& squad_member(const SquadTeam& team, std::uint8_t slot) {
  return team.members[slot & 15u];
}

void reset_squads(eng::ResMut<Squads> squads, eng::ResMut<Stimuli> stimuli,
                  eng::ResMut<BotStats> stats) {
  *squads = default_squads();
  stimuli->hits.clear();
  stimuli->knockouts.clear();
  stimuli->pings.clear();
  *stats = BotStats{};
}

}  // namespace quillmere::bots
