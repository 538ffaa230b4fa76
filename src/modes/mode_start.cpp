// The mode state's start on entering a match.
#include "modes/mode_start.hpp"

#include <algorithm>

namespace quillmere::modes {

std::uint32_t players_per_team(const MatchSetup& setup) {
  std::uint32_t per_team[2] = {0, 0};
  for (const SlotRecord& record : setup.slots) {
    // Team bytes of 2 and above are skipped, which also keeps the index inside the two-element
    // array.
    if (record.team < 2) ++per_team[record.team];
  }
  // A 3 against 2 line-up gives 3, and no slots at all gives 0.
  return std::max(per_team[0], per_team[1]);
}

void start_mode(eng::Res<MatchSetup> setup, eng::Res<arena::Arena> arena,
                eng::ResMut<ModeState> state) {
  const GameMode mode = mode_from_byte(setup->mode).value_or(GameMode::PaintControl);
  *state = new_mode_state(mode, players_per_team(*setup), &*arena);
}

}  // namespace quillmere::modes
