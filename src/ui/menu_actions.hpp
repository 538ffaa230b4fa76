// What each menu action does to the game's resources.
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
#include "ui/menu_button.hpp"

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

// Everything an action may change; each is marked changed only when an action writes it.
struct MenuActionTargets {
  AppState state = AppState::Menu;
  const LaunchOptions& options;
  eng::ResMut<RoomSetup>& room;
  eng::ResMut<net::Lobby>& lobby;
  eng::ResMut<MatchSetup>& setup;
  eng::ResMut<net::EventBus>& bus;
  eng::ResMut<Paused>& paused;
  eng::ResMut<profile::Profile>& profile;
  eng::ResMut<GameRng>& rng;
  eng::ResMut<armory::ArmoryState>& armory;
  eng::ResMut<eng::NextState<AppState>>& next;
  // Join, leave and the host's start, which online play carries out after the menu system.
  eng::MessageWriter<net::RoomRequest>& room_requests;
};

void perform_menu_action(MenuAction action, MenuArgument argument, MenuActionTargets& targets);

}  // namespace quillmere::ui
