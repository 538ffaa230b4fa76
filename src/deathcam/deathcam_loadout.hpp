// Picking the next life's loadout while down: a press of C or the D-pad Right advances the
// active loadout, and with "--cycle-loadouts" each knock-out advances it once by itself.
#pragma once

#include "eng/app/system_param.hpp"
#include "eng/input/button_input.hpp"
#include "eng/input/gamepad.hpp"
#include "eng/input/keyboard.hpp"
#include "profile/profile.hpp"
#include "shared/death_recap.hpp"
#include "shared/launch_options.hpp"
#include "sim/champion.hpp"

namespace quillmere::deathcam {

// Whether the loadout advances this frame. `recap_seen` is the system's memory: with cycling it
// turns true at the knock-out's automatic advance and stays so until the recap is cleared.
bool loadout_advances(bool& recap_seen, bool cycle_loadouts, bool recap_present, bool knocked_out,
                      bool pressed);

// The next usable loadout slot, wrapping.
void advance_active_loadout(profile::Profile& profile);

// Update in Match; does nothing without a local champion.
void deathcam_loadout_input(eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                            eng::Res<eng::Gamepads> gamepads,
                            eng::Query<const sim::Champion&> champions,
                            eng::Res<LaunchOptions> options, eng::Res<DeathRecap> recap,
                            eng::ResMut<profile::Profile> profile, eng::Local<bool> recap_seen);

}  // namespace quillmere::deathcam
