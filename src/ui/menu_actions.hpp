// What each menu action does to the game's resources: one system per group of actions, each
// acting on the frame's chosen action (MenuFrame) when it is one of its own, and writing (so
// marking changed) only what that action changes.
#pragma once

#include <cstdint>
#include <string>

#include "armory/armory_state.hpp"
#include "eng/app/state.hpp"
#include "eng/app/system_param.hpp"
#include "profile/profile.hpp"
#include "shared/app_state.hpp"
#include "shared/event_bus.hpp"
#include "shared/game_rng.hpp"
#include "shared/launch_options.hpp"
#include "shared/lobby.hpp"
#include "shared/match_setup.hpp"
#include "shared/paused.hpp"
#include "shared/room_request.hpp"
#include "shared/room_setup.hpp"
#include "ui/menu_frame.hpp"

namespace quillmere::ui {

// 0 to 1 to 2 to 3 to 4 and back to 0.
std::uint8_t next_mode(std::uint8_t mode);

// A room code letter moved by `step` through A..Z, wrapping both ways.
char32_t step_letter(char32_t letter, std::int8_t step);
// The letter as text; the code only ever holds capitals, which typing and steps write.
std::string room_letter_text(char32_t letter);

// The player's entry for a room: the active loadout's rows, the level, the Reforge count and
// the mode to propose. The menu's join and "--room" fill it the same way.
void fill_local_entry(net::Lobby& lobby, const profile::Profile& profile, std::uint8_t mode);

// Practice: the match setup for the menu's mode, a cleared event bus, then the match.
void start_practice_match(eng::Res<MenuFrame> frame, eng::Res<LaunchOptions> options,
                          eng::Res<RoomSetup> room, eng::Res<profile::Profile> profile,
                          eng::ResMut<GameRng> rng, eng::ResMut<MatchSetup> setup,
                          eng::ResMut<net::EventBus> bus,
                          eng::ResMut<eng::NextState<AppState>> next);
// Resume and leaving the match both end the pause (leaving then goes on as a leave of the room).
void resume_match(eng::Res<MenuFrame> frame, eng::ResMut<Paused> paused);
// Join, the host's start and every way out to the menu from a room or a match; online play
// carries out the room requests after the menu systems.
void join_or_leave_room(eng::Res<MenuFrame> frame, eng::Res<eng::State<AppState>> state,
                        eng::Res<RoomSetup> room, eng::Res<profile::Profile> profile,
                        eng::ResMut<net::Lobby> lobby, eng::ResMut<eng::NextState<AppState>> next,
                        eng::MessageWriter<net::RoomRequest> room_requests);
// The Armory (remembering where it was opened from), its commands, the options screen and back
// out of it.
void open_menu_screen(eng::Res<MenuFrame> frame, eng::Res<eng::State<AppState>> state,
                      eng::ResMut<armory::ArmoryState> armory,
                      eng::ResMut<eng::NextState<AppState>> next);
// An option row's step and the next loadout.
void change_profile_choice(eng::Res<MenuFrame> frame, eng::ResMut<profile::Profile> profile);
// The mode (the room's only for its host), a room code letter's step and the vote.
void change_room_choice(eng::Res<MenuFrame> frame, eng::Res<eng::State<AppState>> state,
                        eng::ResMut<RoomSetup> room, eng::ResMut<net::Lobby> lobby);

}  // namespace quillmere::ui
