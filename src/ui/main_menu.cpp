// The main menu tree and the mode label.
#include "ui/main_menu.hpp"

#include <fmt/format.h>

#include "shared/game_mode.hpp"
#include "ui/menu_actions.hpp"
#include "ui/menu_button.hpp"
#include "ui/palette.hpp"

namespace quillmere::ui {
namespace {

// Builds the menu's tree once on entry, then keeps the mode label and its rules in step with the
// current choice. Each control gets an order number, which the focus refers to, and buttons carry
// an action with a small argument pair that the menu action systems read later. The room's code
// and the profile are read while building; the label and the rules are refreshed by their own
// systems.
constexpr std::uint8_t MODE_ORDER = 0;
constexpr std::uint8_t PRACTICE_ORDER = 1;
constexpr std::uint8_t JOIN_ORDER = 2;
// Plus of letter i at 3 + 2i, minus at 4 + 2i.
constexpr std::uint8_t FIRST_LETTER_ORDER = 3;
// The four letters use orders 3 to 10, so the next free one is 11. Adding a letter means moving
// this and the options order up by two.
constexpr std::uint8_t SUMMARY_ORDER = 11;
constexpr std::uint8_t OPTIONS_ORDER = 12;

const modes::ModeInfo& mode_of(std::uint8_t mode) {
  return modes::mode_info(static_cast<modes::GameMode>(mode));
}

void room_code_row(eng::Commands& cmd, eng::Entity panel, const RoomSetup& room) {
  eng::Style row;
  row.align_items = eng::AlignItems::Center;
  row.margin.top = eng::px(8.0f);
  const eng::Entity code = cmd.spawn_child(panel, row);
  text_node(cmd, code, "Room ", 20.0f, TEXT_DIM);
  for (std::uint8_t i = 0; i < 4; ++i) {
    eng::Style column;
    column.flex_direction = eng::FlexDirection::Column;
    column.align_items = eng::AlignItems::Center;
    const eng::Entity letter = cmd.spawn_child(code, column);
    // Letter 0 gets 3 for plus and 4 for minus; letter 3 gets 9 and 10.
    const auto plus = static_cast<std::uint8_t>(FIRST_LETTER_ORDER + 2 * i);
    letter_button(cmd, letter, "+", MenuAction::StepLetter, {i, 1}, plus);
    // The letter's index goes on the text node, so the node can be matched to its place in the
    // code after a step.
    cmd.entity(text_node(cmd, letter, room_letter_text(room.code[i]), 30.0f, TEXT_BRIGHT))
        .insert(RoomLabel{}, RoomLetter{i});
    // The step of -1 travels as an unsigned byte, 255; change_room_choice casts it back to a
    // signed byte to get -1 again.
    letter_button(cmd, letter, "-", MenuAction::StepLetter,
                  {i, static_cast<std::uint8_t>(static_cast<std::int8_t>(-1))},
                  static_cast<std::uint8_t>(plus + 1));
  }
}

}  // namespace

void spawn_main_menu(eng::Commands cmd, eng::Res<RoomSetup> room,
                     eng::Res<profile::Profile> profile, eng::ResMut<MenuFocus> focus) {
  // Read first and written only on a difference, so a focus already on practice is not touched
  // mutably.
  if (focus.read().order != PRACTICE_ORDER) focus->order = PRACTICE_ORDER;
  const eng::Entity root = screen_root(cmd, AppState::Menu);
  const eng::Entity panel = menu_panel(cmd, root);
  text_node(cmd, panel, "QUILLMERE", 58.0f, ACCENT);
  text_node(cmd, panel, "Claim the arena. Own the colour.", 18.0f, TEXT_DIM);
  spacer(cmd, panel, 14.0f);
  mode_picker(cmd, panel, MODE_ORDER);
  menu_button(cmd, panel, "Practice vs Bots", MenuAction::Practice, {}, PRACTICE_ORDER);
  menu_button(cmd, panel, "Join Online Room", MenuAction::JoinRoom, {}, JOIN_ORDER);
  room_code_row(cmd, panel, *room);
  spacer(cmd, panel, 8.0f);
  loadout_summary(cmd, panel, *profile, SUMMARY_ORDER);
  const eng::Entity options =
      button_node(cmd, panel, MenuButton{MenuAction::OpenOptions, {}, OPTIONS_ORDER},
                  button_style(380.0f, 44.0f, vertical_margin(3.0f, 3.0f)), 8.0f);
  text_node(cmd, options, "Options & Controls", 20.0f, TEXT_BRIGHT);
}

std::string mode_label_text(AppState state, const net::Lobby& lobby, const RoomSetup& room) {
  if (state == AppState::Lobby) {
    // In the room the lobby's mode counts, not the one picked in the menu. The arrow is shown only
    // to the host, matching change_room_choice, which ignores the press from others.
    const std::string_view name = mode_of(lobby.chosen_mode).display_name;
    return net::is_host(lobby) ? fmt::format("Mode: {}   >", name)
                               : fmt::format("Mode: {}  (host picks)", name);
  }
  return fmt::format("Mode: {}   >", mode_of(room.mode).display_name);
}

void update_mode_label(eng::Res<eng::State<AppState>> state, eng::Res<net::Lobby> lobby,
                       eng::Res<RoomSetup> room,
                       eng::Query<eng::Mut<eng::Text>, eng::With<ModeLabel>> labels) {
  // With no label on screen, or with several, nothing is written.
  if (const auto label = labels.single()) {
    std::get<1>(*label).set_if_changed(eng::Text{mode_label_text(state->current, *lobby, *room)});
  }
}

void update_mode_blurb(eng::Res<eng::State<AppState>> state, eng::Res<net::Lobby> lobby,
                       eng::Res<RoomSetup> room,
                       eng::Query<eng::Mut<eng::Text>, eng::With<ModeBlurb>> blurbs) {
  if (const auto blurb = blurbs.single()) {
    // This must pick its source as mode_label_text does, or the rules would describe a different
    // mode from the one named above them.
    const std::uint8_t mode = state->current == AppState::Lobby ? lobby->chosen_mode : room->mode;
    std::get<1>(*blurb).set_if_changed(eng::Text{std::string(mode_of(mode).rules)});
  }
}

}  // namespace quillmere::ui
