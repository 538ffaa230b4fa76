// The Armory's one reducer: applies a button's action to the profile and the screen state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "armory/armory_state.hpp"
#include "armory/loadout_slots.hpp"
#include "profile/profile.hpp"
#include "profile/progression.hpp"
#include "shared/menu_focus.hpp"

namespace quillmere::armory {

// Whether the opened slot of the selected loadout holds the row.
bool slot_holds_item(const profile::Profile& profile, const ArmoryState& state, std::uint64_t row);

// The success text, or the refusal's display text.
std::string notice_text(const profile::ArmoryResult& result, std::string_view success);

// Changes the profile only through the progression and loadout rules, and always leaves
// the text to show in `notice`. Values outside what the screen shows stop the program.
void apply_armory_action(ArmoryState& state, profile::Profile& profile, ui::MenuFocus& focus,
                         ArmoryAction kind, std::uint8_t argument);

}  // namespace quillmere::armory
