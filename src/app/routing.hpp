// The first screen of a run: the launch options turn into a state request
// (Armory, Options, a practice match or a room); without any, the run stays
// in the main menu.
#pragma once

#include "armory/armory_state.hpp"
#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "shared/game_rng.hpp"
#include "shared/launch_options.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/room_setup.hpp"

namespace quillmere::app {

// The Armory view "--armory-view" asks for: 1 pick, 2 upgrades, 3 Reforge, 255 none.
std::uint8_t requested_armory_view(const std::optional<std::string>& view);

// Start-up system; the first rule that applies wins.
void apply_launch_options(eng::Commands commands, eng::Res<LaunchOptions> options,
                          eng::Res<profile::Profile> profile, eng::ResMut<GameRng> rng,
                          eng::ResMut<net::Lobby> lobby, eng::ResMut<MatchSetup> setup,
                          eng::Res<RoomSetup> room, eng::ResMut<armory::ArmoryState> armory,
                          eng::ResMut<eng::NextState<AppState>> next);

}  // namespace quillmere::app
