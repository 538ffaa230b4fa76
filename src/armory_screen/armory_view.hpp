// The body of the Armory screen for its current view: the loadout list with the selected
// loadout's six slots, and the selected item's upgrades; the pick and Reforge views hand over
// to their own builders.
#pragma once

#include "armory/armory_state.hpp"
#include "armory_screen/armory_look.hpp"
#include "eng/ecs/commands.hpp"
#include "profile/profile.hpp"

namespace quillmere::armory_screen {

// Spawns under `body`; every button takes the counter's next focus order.
void build_armory_view(eng::Commands& cmd, eng::Entity body, const armory::ArmoryState& state,
                       FocusCounter& counter, const profile::Profile& profile);

}  // namespace quillmere::armory_screen
