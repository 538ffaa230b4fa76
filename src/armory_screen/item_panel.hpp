// The pick view's body: the opened slot's rows, twenty a page, with their states, and the
// selected row's detail panel with its buttons and, for a primary, the stat bars.
#pragma once

#include "armory/armory_state.hpp"
#include "armory_screen/armory_look.hpp"
#include "eng/ecs/commands.hpp"
#include "profile/profile.hpp"

namespace quillmere::armory_screen {

void build_item_panel(eng::Commands& cmd, eng::Entity body, FocusCounter& counter,
                      const armory::ArmoryState& state, const profile::Profile& profile);

}  // namespace quillmere::armory_screen
