// The deathcam's loadout change.
#include "deathcam/deathcam_loadout.hpp"

#include <algorithm>
#include <utility>

#include "profile/loadouts.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::deathcam {

// Once a frame the system gathers the press and whether a recap is present, asks loadout_advances
// for a yes or no, and on yes moves the profile's active slot. The flag kept between frames holds
// the automatic step to one per recap.
bool loadout_advances(bool& recap_seen, bool cycle_loadouts, bool recap_present, bool knocked_out,
                      bool pressed) {
  if (!cycle_loadouts) {
    recap_seen = recap_present;
    return knocked_out && pressed;
  }
  if (!recap_present) {
    recap_seen = false;
    return knocked_out && pressed;
  }
  // The exchange marks the recap seen and yields the old value, so its first frame advances
  // without a press and later frames need one. A press on that first frame still gives one step,
  // not two.
  const bool seen_before = std::exchange(recap_seen, true);
  return knocked_out && (pressed || !seen_before);
}

void advance_active_loadout(profile::Profile& profile) {
  // At least 1, so the modulo never divides by zero. With 3 slots, active 2 wraps to 0.
  const std::uint64_t slots = std::max<std::uint32_t>(profile::loadout_slot_count(profile), 1);
  profile.active = (profile.active + 1) % slots;
}

void deathcam_loadout_input(eng::Res<eng::ButtonInput<eng::KeyCode>> keys,
                            eng::Res<eng::Gamepads> gamepads,
                            eng::Query<const sim::Champion&> champions,
                            eng::Res<LaunchOptions> options, eng::Res<DeathRecap> recap,
                            eng::ResMut<profile::Profile> profile, eng::Local<bool> recap_seen) {
  const sim::Champion* local = sim::local_champion(champions);
  if (local == nullptr) return;
  const bool pressed =
      keys->just_pressed(eng::KeyCode::KeyC) ||
      std::any_of(gamepads->iter().begin(), gamepads->iter().end(), [](const eng::Gamepad& pad) {
        return pad.just_pressed(eng::GamepadButton::DPadRight);
      });
  if (loadout_advances(*recap_seen, options->cycle_loadouts, recap->recap.has_value(),
                       local->knocked_out, pressed))
    advance_active_loadout(*profile);
}

}  // namespace quillmere::deathcam
