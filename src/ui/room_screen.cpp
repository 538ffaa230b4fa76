// The room screen's tree and its status text.
#include "ui/room_screen.hpp"

#include <fmt/format.h>

#include "shared/app_state.hpp"
#include "ui/menu_button.hpp"
#include "ui/palette.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

// Builds the online room's menu and then keeps its status line current. spawn_room_screen places a
// text reading "Connecting..." and tags it with LobbyStatus; update_lobby_status finds the tagged
// text and replaces it with what lobby_status_text derives from the current net::Lobby. The
// constants number the focusable entries from top to bottom, and the focus resource and the
// buttons must agree on them.
constexpr std::uint8_t START_ORDER = 0;
constexpr std::uint8_t MODE_ORDER = 1;
constexpr std::uint8_t SUMMARY_ORDER = 2;
constexpr std::uint8_t LEAVE_ORDER = 3;

}  // namespace

std::string lobby_status_text(const net::Lobby& lobby) {
  // The lost connection is itself an error, so it is tested first or it would get the advice about
  // the signaling address. An empty error compares unequal to the text, so the dereference needs
  // no further test. Both error cases come before own_id and hide the room line.
  if (lobby.error == net::ROOM_LOST_TEXT)
    return fmt::format("{}\nLeave and join the room again to play on.", *lobby.error);
  if (lobby.error)
    return fmt::format("{}\nCheck the signaling address and try again.", *lobby.error);
  if (lobby.own_id) {
    // Announced members plus this peer, unclamped: the room may briefly hold more.
    return fmt::format("Room {}\n{} of 8 players\n{}", lobby.room, lobby.members.size() + 1,
                       net::is_host(lobby) ? "You are the host. Start when everyone is in."
                                           : "Waiting for the host to start.");
  }
  return fmt::format("Room {}\nReaching the signaling service...", lobby.room);
}

void spawn_room_screen(eng::Commands cmd, eng::Res<profile::Profile> profile,
                       eng::ResMut<MenuFocus> focus) {
  if (focus.read().order != START_ORDER) focus->order = START_ORDER;
  const eng::Entity root = screen_root(cmd, AppState::Lobby);
  const eng::Entity panel = menu_panel(cmd, root);
  text_node(cmd, panel, "ONLINE ROOM", 40.0f, ACCENT);
  eng::Style status;
  status.margin = vertical_margin(14.0f, 14.0f);
  cmd.entity(text_node(cmd, panel, "Connecting...", 20.0f, TEXT_BRIGHT, status))
      .insert(LobbyStatus{}, eng::TextLayout{eng::Justify::Center});
  menu_button(cmd, panel, "Start Match", MenuAction::HostStart, {}, START_ORDER);
  mode_picker(cmd, panel, MODE_ORDER);
  loadout_summary(cmd, panel, *profile, SUMMARY_ORDER);
  menu_button(cmd, panel, "Leave Room", MenuAction::LeaveRoom, {}, LEAVE_ORDER);
}

void update_lobby_status(eng::Res<net::Lobby> lobby,
                         eng::Query<eng::Mut<eng::Text>, eng::With<LobbyStatus>> statuses) {
  // Each result leads with its entity, so the text is element 1; the With filter adds no element.
  if (const auto status = statuses.single())
    std::get<1>(*status).set_if_changed(eng::Text{lobby_status_text(*lobby)});
}

}  // namespace quillmere::ui
