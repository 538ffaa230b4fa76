// Start-up routing from the launch options.
#include "app/routing.hpp"

#include "app/practice_setup.hpp"
#include "catalogue/loadout_stats.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/progression.hpp"

namespace quillmere::app {

std::uint8_t requested_armory_view(const std::optional<std::string>& view) {
  if (!view) return 255;
  if (*view == "pick") return 1;
  if (*view == "upgrades") return 2;
  if (*view == "reforge") return 3;
  return 255;
}

void apply_launch_options(eng::Res<LaunchOptions> options, eng::Res<profile::Profile> profile,
                          eng::ResMut<GameRng> rng, eng::ResMut<net::Lobby> lobby,
                          eng::ResMut<MatchSetup> setup, eng::Res<RoomSetup> room,
                          eng::ResMut<armory::ArmoryState> armory,
                          eng::ResMut<eng::NextState<AppState>> next) {
  const LaunchOptions& o = *options;
  if (o.armory) {
    armory->requested_view = requested_armory_view(o.armory_view);
    next->set(AppState::Armory);
    return;
  }
  if (o.options) {
    next->set(AppState::Options);
    return;
  }
  const catalogue::LoadoutItems local = profile::active_loadout_items(*profile, profile->active);
  if (o.practice) {
    const float length = o.duration.value_or(default_match_length(room->mode));
    *setup = shuffle_practice_slots(local, profile->reforges, length, room->mode, *rng);
    next->set(AppState::Match);
    return;
  }
  if (o.room) {
    // Joining the room itself comes with online play; the entry is ready for it.
    lobby->local_entry = net::LobbyEntry{local.primary, local.secondary, local.special};
    lobby->level = profile::level_for_xp(profile->xp);
    lobby->reforges = profile->reforges;
    lobby->chosen_mode = room->mode;
    next->set(AppState::Lobby);
  }
}

}  // namespace quillmere::app
