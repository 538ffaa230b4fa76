// A team's view for the squad planner's tests: the real navigation graph, node owners, a mode
// state, the clock and a few champions, bots or people.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "bots/bot_skill.hpp"
#include "bots/bot_view.hpp"
#include "catalogue/bot_loadout.hpp"
#include "modes/mode_state.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "support/bot_fixtures.hpp"
#include "support/real_nav.hpp"

namespace quillmere::testing {

struct SquadWorld {
  const bots::NavGraph& nav = real_nav();
  std::vector<std::uint8_t> owners;
  modes::ModeState mode;
  sim::MatchClock clock = sim::match_start_clock(180.0f);
  std::vector<sim::Champion> champions;
  std::vector<std::uint8_t> bot_slots;
  // Both teams' level, 0 Recruit .. 3 Elite.
  std::uint8_t level = 1;
  std::uint8_t team = 0;
  std::vector<const sim::Champion*> list;

  // A bot whose primary has the role (0 close, 1 long range, 2 general purpose).
  sim::Champion& add_bot(std::uint8_t slot, std::uint8_t on_team, glm::vec3 position,
                         std::uint8_t role = 2) {
    bot_slots.push_back(slot);
    return add_person(slot, on_team, position, role);
  }

  sim::Champion& add_person(std::uint8_t slot, std::uint8_t on_team, glm::vec3 position,
                            std::uint8_t role = 2) {
    sim::Champion& champion = champions.emplace_back(bot_champion(slot, on_team, position));
    champion.primary = static_cast<std::uint8_t>(catalogue::bot_role_candidates(role).front());
    return champion;
  }

  // Valid until the champions change or the next call.
  bots::SquadView view() {
    list.clear();
    for (const sim::Champion& champion : champions) list.push_back(&champion);
    return bots::SquadView{nav,
                           owners,
                           mode,
                           clock,
                           list,
                           bot_slots,
                           bots::skill::team_skill({{level, level}}, team).discipline,
                           team};
  }
};

}  // namespace quillmere::testing
