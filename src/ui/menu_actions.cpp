// Menu actions.
#include "ui/menu_actions.hpp"

#include "catalogue/catalogue.hpp"
#include "eng/core/check.hpp"
#include "profile/loadout_resolution.hpp"
#include "profile/loadouts.hpp"
#include "profile/progression.hpp"
#include "shared/game_mode.hpp"
#include "sim/practice_setup.hpp"
#include "ui/options_list.hpp"

namespace quillmere::ui {
namespace {

constexpr int LETTERS = 26;

// Back to the menu from a room: the room is left and the entry goes, so nothing announces it
// any more. Outside a room the leave only resets the lobby.
void leave_for_menu(MenuActionTargets& t) {
  t.room_requests.write(net::RoomRequest{net::RoomRequestKind::Leave, {}});
  if (t.lobby.read().local_entry) t.lobby->local_entry.reset();
  t.next->set(AppState::Menu);
}

std::string room_code_text(const RoomSetup& room) {
  std::string text;
  for (const char32_t letter : room.code) text += room_letter_text(letter);
  return text;
}

}  // namespace

std::uint8_t next_mode(std::uint8_t mode) {
  return static_cast<std::uint8_t>((mode + 1) % modes::MODE_COUNT);
}

char32_t step_letter(char32_t letter, std::int8_t step) {
  const long offset = (static_cast<long>(letter) - static_cast<long>(U'A') + step) % LETTERS;
  return static_cast<char32_t>(U'A' + (offset + LETTERS) % LETTERS);
}

std::string room_letter_text(char32_t letter) {
  CHECK(letter < 0x80, "room code letters are ASCII capitals");
  return std::string(1, static_cast<char>(letter));
}

void fill_local_entry(net::Lobby& lobby, const profile::Profile& profile, std::uint8_t mode) {
  const catalogue::LoadoutItems items = profile::active_loadout_items(profile, profile.active);
  lobby.local_entry = net::LobbyEntry{items.primary, items.secondary, items.special};
  lobby.level = profile::level_for_xp(profile.xp);
  lobby.reforges = profile.reforges;
  lobby.chosen_mode = mode;
}

void perform_menu_action(MenuAction action, MenuArgument argument, MenuActionTargets& t) {
  switch (action) {
    case MenuAction::Practice:
      *t.setup = sim::practice_match_setup(t.profile.read(), t.options.duration, t.room.read().mode,
                                           *t.rng);
      net::clear_event_bus(*t.bus);
      t.next->set(AppState::Match);
      return;
    case MenuAction::JoinRoom:
      fill_local_entry(*t.lobby, t.profile.read(), t.room.read().mode);
      t.room_requests.write(
          net::RoomRequest{net::RoomRequestKind::Join, room_code_text(t.room.read())});
      t.next->set(AppState::Lobby);
      return;
    case MenuAction::OpenArmory:
      t.armory->return_state = t.state;
      t.next->set(AppState::Armory);
      return;
    case MenuAction::OpenOptions:
      t.next->set(AppState::Options);
      return;
    case MenuAction::ChangeOption:
      CHECK(argument.first < OPTION_COUNT, "option kind out of range");
      apply_option_action(t.profile->controls, static_cast<OptionKind>(argument.first));
      return;
    case MenuAction::NextLoadout:
      t.profile->active =
          (t.profile.read().active + 1) % profile::loadout_slot_count(t.profile.read());
      return;
    case MenuAction::NextMode:
      if (t.state == AppState::Lobby) {
        if (net::is_host(t.lobby.read()))
          t.lobby->chosen_mode = next_mode(t.lobby.read().chosen_mode);
      } else {
        t.room->mode = next_mode(t.room.read().mode);
      }
      return;
    case MenuAction::ArmoryCommand:
      t.armory->pending_action = argument.first;
      t.armory->pending_arg = argument.second;
      return;
    case MenuAction::StepLetter: {
      CHECK(argument.first < 4, "room code letter index out of range");
      char32_t& letter = t.room->code[argument.first];
      letter = step_letter(letter, static_cast<std::int8_t>(argument.second));
      return;
    }
    case MenuAction::HostStart:
      // Online play starts only for a host with members and a socket; otherwise the press is
      // only the click.
      t.room_requests.write(net::RoomRequest{net::RoomRequestKind::HostStart, {}});
      return;
    case MenuAction::LeaveRoom:
      leave_for_menu(t);
      return;
    case MenuAction::CastVote:
      t.lobby->my_vote = argument.first;
      return;
    case MenuAction::GoBack:
      if (t.state == AppState::Options) {
        t.next->set(AppState::Menu);
      } else {
        leave_for_menu(t);
      }
      return;
    case MenuAction::Resume:
      t.paused->value = false;
      return;
    case MenuAction::LeaveMatch:
      t.paused->value = false;
      leave_for_menu(t);
      return;
  }
  CHECK(false, "menu action out of range");
}

}  // namespace quillmere::ui
