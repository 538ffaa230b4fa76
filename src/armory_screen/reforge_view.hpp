// The Reforge view: what a Reforge gives and takes, and its two-press confirmation.
#pragma once

#include "armory/armory_state.hpp"
#include "armory_screen/armory_look.hpp"
#include "eng/ecs/commands.hpp"
#include "profile/profile.hpp"

namespace quillmere::armory_screen {

// The title: the Reforge that comes next, or the limit once all ten are done.
std::string reforge_title(std::uint32_t reforges);

void build_reforge_view(eng::Commands& cmd, eng::Entity body, const armory::ArmoryState& state,
                        FocusCounter& counter, const profile::Profile& profile);

}  // namespace quillmere::armory_screen
