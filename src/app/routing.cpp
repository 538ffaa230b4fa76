// Start-up routing from the launch options.
#include "app/routing.hpp"

#include "net/room_join.hpp"
#include "sim/practice_setup.hpp"
#include "ui/menu_actions.hpp"

namespace quillmere::app {

// Matching is exact, and an unknown name gives the same 255 as an absent one, so a misspelt view
// still leads to the Armory, with no view requested.
std::uint8_t requested_armory_view(const std::optional<std::string>& view) {
  if (!view) return 255;
  if (*view == "pick") return 1;
  if (*view == "upgrades") return 2;
  if (*view == "reforge") return 3;
  return 255;
}

void apply_launch_options(eng::Commands commands, eng::Res<LaunchOptions> options,
                          eng::Res<profile::Profile> profile, eng::ResMut<GameRng> rng,
                          eng::ResMut<net::Lobby> lobby, eng::ResMut<MatchSetup> setup,
                          eng::Res<RoomSetup> room, eng::ResMut<armory::ArmoryState> armory,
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
  if (o.practice) {
    *setup = sim::practice_match_setup(*profile, o.duration, room->mode, *rng);
    next->set(AppState::Match);
    return;
  }
  if (o.room) {
    // The lobby gets its local entry first, because the socket call is handed that same lobby.
    // When none of the four options is set, no state is requested here and the Menu state set by
    // build_app stays.
    ui::fill_local_entry(*lobby, *profile, room->mode);
    net::open_room_socket(commands, *lobby, o.signal, o.turn_relay, *o.room);
    next->set(AppState::Lobby);
  }
}

}  // namespace quillmere::app
