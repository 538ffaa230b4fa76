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

// Carries out the button chosen this frame. Each system asks chosen() whether the action is one of
// its own and otherwise does nothing, so one press can serve two systems: LeaveMatch lifts the
// pause in one and leaves the room in another. Screen changes are requested through NextState,
// while choices are written straight to the profile, room setup, lobby or armory state. The small
// functions between them do the letter, mode and entry work.
constexpr int LETTERS = 26;

// Back to the menu from a room: the room is left and the entry goes, so nothing announces it
// any more. Outside a room the leave only resets the lobby.
void leave_for_menu(eng::MessageWriter<net::RoomRequest>& room_requests,
                    eng::ResMut<net::Lobby>& lobby, eng::ResMut<eng::NextState<AppState>>& next) {
  room_requests.write(net::RoomRequest{net::RoomRequestKind::Leave, {}});
  // The entry is looked at through read() first, so a lobby without one is not opened for writing
  // here.
  if (lobby.read().local_entry) lobby->local_entry.reset();
  next->set(AppState::Menu);
}

// The frame's action when it is `action`.
const MenuButton* chosen(const MenuFrame& frame, MenuAction action) {
  // The pointer leads into the frame's own button, so it is good only while the frame is
  // unchanged; null means another action or none.
  return frame.chosen && frame.chosen->action == action ? &*frame.chosen : nullptr;
}

std::string room_code_text(const RoomSetup& room) {
  std::string text;
  for (const char32_t letter : room.code) text += room_letter_text(letter);
  return text;
}

}  // namespace

// The sum is made as an int, so even 255 does not overflow before the remainder brings it back
// into range. The last mode leads to 0.
std::uint8_t next_mode(std::uint8_t mode) {
  return static_cast<std::uint8_t>((mode + 1) % modes::MODE_COUNT);
}

char32_t step_letter(char32_t letter, std::int8_t step) {
  // The remainder keeps its sign, so a step back from A gives -1; adding 26 below turns that into
  // 25, which is Z. From Z a step forward gives 26, then 0, which is A.
  const long offset = (static_cast<long>(letter) - static_cast<long>(U'A') + step) % LETTERS;
  return static_cast<char32_t>(U'A' + (offset + LETTERS) % LETTERS);
}

std::string room_letter_text(char32_t letter) {
  // The letter becomes a single char below, which holds only codes under 0x80 as one valid byte of
  // text.
  CHECK(letter < 0x80, "room code letters are ASCII capitals");
  return std::string(1, static_cast<char>(letter));
}

// Copies the profile as it stands now: a loadout changed later does not reach the lobby until this
// is called again.
void fill_local_entry(net::Lobby& lobby, const profile::Profile& profile, std::uint8_t mode) {
  const catalogue::LoadoutItems items = profile::active_loadout_items(profile, profile.active);
  lobby.local_entry = net::LobbyEntry{items.primary, items.secondary, items.special};
  lobby.level = profile::level_for_xp(profile.xp);
  lobby.reforges = profile.reforges;
  lobby.chosen_mode = mode;
}

void start_practice_match(eng::Res<MenuFrame> frame, eng::Res<LaunchOptions> options,
                          eng::Res<RoomSetup> room, eng::Res<profile::Profile> profile,
                          eng::ResMut<GameRng> rng, eng::ResMut<MatchSetup> setup,
                          eng::ResMut<net::EventBus> bus,
                          eng::ResMut<eng::NextState<AppState>> next) {
  if (!chosen(*frame, MenuAction::Practice)) return;
  *setup = sim::practice_match_setup(*profile, options->duration, room->mode, *rng);
  // The bus is emptied before the match state is requested, so events still waiting there are not
  // carried into the new match.
  net::clear_event_bus(*bus);
  next->set(AppState::Match);
}

void resume_match(eng::Res<MenuFrame> frame, eng::ResMut<Paused> paused) {
  // Leaving lifts the pause too, because join_or_leave_room handles that press without touching
  // it.
  if (chosen(*frame, MenuAction::Resume) || chosen(*frame, MenuAction::LeaveMatch))
    paused->value = false;
}

void join_or_leave_room(eng::Res<MenuFrame> frame, eng::Res<eng::State<AppState>> state,
                        eng::Res<RoomSetup> room, eng::Res<profile::Profile> profile,
                        eng::ResMut<net::Lobby> lobby, eng::ResMut<eng::NextState<AppState>> next,
                        eng::MessageWriter<net::RoomRequest> room_requests) {
  if (chosen(*frame, MenuAction::JoinRoom)) {
    // The lobby is filled before the join request is written, so the entry, level and mode are in
    // place by the time the request is read.
    fill_local_entry(*lobby, *profile, room->mode);
    room_requests.write(net::RoomRequest{net::RoomRequestKind::Join, room_code_text(*room)});
    next->set(AppState::Lobby);
  } else if (chosen(*frame, MenuAction::HostStart)) {
    // Online play starts only for a host with members and a socket; otherwise the press is
    // only the click.
    room_requests.write(net::RoomRequest{net::RoomRequestKind::HostStart, {}});
  } else if (chosen(*frame, MenuAction::LeaveRoom) || chosen(*frame, MenuAction::LeaveMatch) ||
             (chosen(*frame, MenuAction::GoBack) && state->current != AppState::Options)) {
    // Outside Options, GoBack also ends here; in Options it belongs to open_menu_screen, so the
    // two systems never both act on it.
    leave_for_menu(room_requests, lobby, next);
  }
}

void open_menu_screen(eng::Res<MenuFrame> frame, eng::Res<eng::State<AppState>> state,
                      eng::ResMut<armory::ArmoryState> armory,
                      eng::ResMut<eng::NextState<AppState>> next) {
  if (chosen(*frame, MenuAction::OpenArmory)) {
    // Keeps the screen the armory was opened from, taken before the change is requested.
    armory->return_state = state->current;
    next->set(AppState::Armory);
  } else if (const MenuButton* command = chosen(*frame, MenuAction::ArmoryCommand)) {
    // Only stored here as a pending command; the armory state holds it until it is handled.
    armory->pending_action = command->argument.first;
    armory->pending_arg = command->argument.second;
  } else if (chosen(*frame, MenuAction::OpenOptions)) {
    next->set(AppState::Options);
  } else if (chosen(*frame, MenuAction::GoBack) && state->current == AppState::Options) {
    next->set(AppState::Menu);
  }
}

void change_profile_choice(eng::Res<MenuFrame> frame, eng::ResMut<profile::Profile> profile) {
  if (const MenuButton* option = chosen(*frame, MenuAction::ChangeOption)) {
    // Checked before the cast, so a bad argument stops here instead of becoming an OptionKind
    // outside the list.
    CHECK(option->argument.first < OPTION_COUNT, "option kind out of range");
    apply_option_action(profile->controls, static_cast<OptionKind>(option->argument.first));
  } else if (chosen(*frame, MenuAction::NextLoadout)) {
    // Wraps to the first slot: with three slots, 2 is followed by 0. The slot count must not be 0,
    // as it is the divisor.
    profile->active = (profile.read().active + 1) % profile::loadout_slot_count(profile.read());
  }
}

void change_room_choice(eng::Res<MenuFrame> frame, eng::Res<eng::State<AppState>> state,
                        eng::ResMut<RoomSetup> room, eng::ResMut<net::Lobby> lobby) {
  if (chosen(*frame, MenuAction::NextMode)) {
    if (state->current != AppState::Lobby) {
      room->mode = next_mode(room.read().mode);
    } else if (net::is_host(lobby.read())) {
      lobby->chosen_mode = next_mode(lobby.read().chosen_mode);
    }
  } else if (const MenuButton* step = chosen(*frame, MenuAction::StepLetter)) {
    // Guards the index into the code's four letters before a reference is taken.
    CHECK(step->argument.first < 4, "room code letter index out of range");
    char32_t& letter = room->code[step->argument.first];
    // The argument 255 becomes -1 again here, stepping the letter back.
    letter = step_letter(letter, static_cast<std::int8_t>(step->argument.second));
  } else if (const MenuButton* vote = chosen(*frame, MenuAction::CastVote)) {
    lobby->my_vote = vote->argument.first;
  }
}

}  // namespace quillmere::ui
