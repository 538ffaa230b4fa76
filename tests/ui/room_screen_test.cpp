// The online room screen: its status text over room states from joining to losing the
// signalling service, and the screen as "--room" opens it.
#include "ui/room_screen.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "eng/ecs/hierarchy.hpp"
#include "eng/ui/node.hpp"
#include "net/room_socket.hpp"
#include "shared/lobby.hpp"
#include "support/screen_runner.hpp"
#include "ui/main_menu.hpp"
#include "ui/screen_pieces.hpp"

namespace quillmere::ui {
namespace {

using testing::ScreenRunner;

// Peers made here differ in their first byte, so a case can order them with one number: peer(0x10)
// ranks below peer(0x50), and that order decides who hosts.
PeerId peer(std::uint8_t first) {
  PeerId id;
  id.bytes[0] = first;
  return id;
}

// Calls lobby_status_text on hand-built lobbies, so no screen or socket takes part. The cases fix
// an order of precedence: an error replaces everything else, then a missing own id gives the
// reaching text even when members are known, then the smallest id decides between the host and
// waiting lines.
TEST(LobbyStatusText, FollowsTheRoomConnection) {
  struct Case {
    const char* name;
    std::string room;
    bool own_id;
    // This peer is not in the list, so the expected player count is one more than its size: {0x10}
    // reads "2 of 8 players".
    std::vector<std::uint8_t> members;  // first bytes; this peer's is 0x50
    // The hint under an error depends on the error's text: lost signalling points to the address,
    // being dropped points to leaving and joining again.
    std::optional<std::string> error;
    std::string status;
  };
  const Case cases[] = {
      {"joined before the service answered",
       "PLAY",
       false,
       {},
       std::nullopt,
       "Room PLAY\nReaching the signaling service..."},
      {"alone with the own id: the host",
       "ABCD",
       true,
       {},
       std::nullopt,
       "Room ABCD\n1 of 8 players\nYou are the host. Start when everyone is in."},
      {"a member with a smaller id hosts",
       "ABCD",
       true,
       {0x10},
       std::nullopt,
       "Room ABCD\n2 of 8 players\nWaiting for the host to start."},
      {"members with larger ids: the host",
       "ABCD",
       true,
       {0x60, 0x70},
       std::nullopt,
       "Room ABCD\n3 of 8 players\nYou are the host. Start when everyone is in."},
      {"nine members are counted unclamped",
       "ABCD",
       true,
       {0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68},
       std::nullopt,
       "Room ABCD\n10 of 8 players\nYou are the host. Start when everyone is in."},
      {"members but no own id yet",
       "ABCD",
       false,
       {0x60},
       std::nullopt,
       "Room ABCD\nReaching the signaling service..."},
      {"signalling lost, whatever the room held",
       "ABCD",
       true,
       {0x10},
       "Lost connection to the signaling service",
       "Lost connection to the signaling service\nCheck the signaling address and try again."},
      {"dropped by the room: how to come back",
       "ABCD",
       true,
       {},
       "Lost the room: the other players dropped this game",
       "Lost the room: the other players dropped this game\nLeave and join the room again to play "
       "on."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    net::Lobby lobby;
    lobby.room = c.room;
    // Without this the id stays unset, which the text takes to mean that the service has not
    // answered yet.
    if (c.own_id) lobby.own_id = peer(0x50);
    for (std::uint8_t m : c.members) lobby.members.push_back(net::LobbyMember{peer(m)});
    lobby.error = c.error;
    EXPECT_EQ(lobby_status_text(lobby), c.status);
  }
}

class RoomScreen : public ::testing::Test {
 protected:
  // Opens the room and runs two frames, so each test starts with the screen already up.
  RoomScreen() : r(room_options()) { r.step(2); }
  // Static because it is called while r is still being constructed, when the fixture's members
  // can't be used.
  static LaunchOptions room_options() {
    LaunchOptions options;
    options.room = "ABCD";
    return options;
  }
  // Gives the text of each status entity instead of a single string, so a test can also see a
  // second one.
  std::vector<std::string> status() { return r.texts<LobbyStatus>(); }
  ScreenRunner r;
};

// Edits the Lobby resource in place and steps one frame after each change, so the status and the
// mode label must both follow within that frame.
TEST_F(RoomScreen, OpensOnStartWithItsButtonsAndFollowsTheRoom) {
  ASSERT_EQ(r.state(), AppState::Lobby);
  EXPECT_EQ(r.focus(), 0) << "Start Match";
  EXPECT_EQ(r.actions(), (std::vector<MenuAction>{MenuAction::HostStart, MenuAction::NextMode,
                                                  MenuAction::OpenArmory, MenuAction::LeaveRoom}));
  // The room is joined on the test hub, which knows this peer's id at once: alone, it hosts.
  net::Lobby& lobby = r.resource<net::Lobby>();
  ASSERT_TRUE(lobby.own_id);
  EXPECT_EQ(lobby.room, "ABCD");
  // Replaces the id from the hub with a known one, so that 0x10 below is certain to be the
  // smaller.
  lobby.own_id = peer(0x50);
  r.step();
  EXPECT_EQ(status(),
            (std::vector<std::string>{
                "Room ABCD\n1 of 8 players\nYou are the host. Start when everyone is in."}));
  EXPECT_EQ(r.texts<ModeLabel>(), (std::vector<std::string>{"Mode: Paint Control   >"}));

  // 0x10 is below 0x50, so this peer stops being the host. The status turns to waiting, and the
  // mode label drops its ">" and says that the host picks.
  lobby.members = {net::LobbyMember{peer(0x10)}};
  lobby.chosen_mode = 3;
  r.step();
  EXPECT_EQ(status()[0], "Room ABCD\n2 of 8 players\nWaiting for the host to start.");
  EXPECT_EQ(r.texts<ModeLabel>(), (std::vector<std::string>{"Mode: Hotspot  (host picks)"}));

  // With an error set, the room line and the player count disappear altogether, and the error with
  // its hint takes their place.
  lobby.error = "Lost connection to the signaling service";
  lobby.members.clear();
  r.step();
  EXPECT_EQ(status()[0],
            "Lost connection to the signaling service\nCheck the signaling address and try again.");
}

TEST_F(RoomScreen, FitsTheWindowAndItsStatusIsCentred) {
  r.resource<net::Lobby>().error = "Lost connection to the signaling service";
  r.step(2);
  eng::Query<eng::With<MenuRoot>> roots(r.world(), {});
  const auto root = roots.single();
  ASSERT_TRUE(root);
  // The root's first child is the panel, and its rect is what has to stay inside the 720 px window
  // height.
  const eng::Entity panel = r.world().children_of(std::get<0>(*root))->front();
  const eng::PixelRect p = r.rect(panel);
  EXPECT_EQ(p.min.x, 48.0f);
  EXPECT_GE(p.min.y, 0.0f);
  EXPECT_LE(p.max.y, 720.0f);
  eng::Query<const eng::TextLayout&, eng::With<LobbyStatus>> layouts(r.world(), {});
  const auto layout = layouts.single();
  ASSERT_TRUE(layout);
  // Element 0 of the query's row is the entity, so the text layout is element 1.
  EXPECT_EQ(std::get<1>(*layout).justify, eng::Justify::Center);
}

// The update writes the status while exactly one entity carries it. With two it picks neither, so
// both keep their old text.
TEST_F(RoomScreen, TwoStatusTextsAreLeftAlone) {
  const std::vector<std::string> before = status();
  ASSERT_EQ(before.size(), 1u);
  // The new room code would show in any text that was updated. Without it, a rewritten status
  // would equal the old one and the test could not tell.
  r.resource<net::Lobby>().room = "WXYZ";
  r.world().spawn(LobbyStatus{}, eng::Text{"second"});
  r.step();
  std::vector<std::string> texts = status();
  // Sorting makes the check independent of query order. The capital R of "Room" comes before the
  // small s of "second", so the screen's own text is first.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{before[0], "second"}));
}

// Leaving must undo the whole join: the state, the screen, the announced entry, the socket and the
// room code. Anything left over would carry into the next room.
TEST_F(RoomScreen, LeaveRoomGoesBackToTheMenu) {
  r.tap({eng::KeyCode::Escape});
  r.step();
  EXPECT_EQ(r.state(), AppState::Menu);
  EXPECT_EQ(r.count<LobbyStatus>(), 0u);
  EXPECT_FALSE(r.resource<net::Lobby>().local_entry);
  EXPECT_FALSE(r.world().has_resource<net::RoomSocket>());
  EXPECT_TRUE(r.resource<net::Lobby>().room.empty());
}

TEST(RoomJoin, TheMenusJoinOpensTheRoomOfTheCode) {
  ScreenRunner r;
  r.step(2);
  ASSERT_EQ(r.state(), AppState::Menu);
  const glm::vec2 join = r.centre(*r.button(2));  // "Join Online Room"
  // Press and release fall in separate frames, so the button sees a full click on its centre.
  r.pointer(join, true);
  r.step();
  r.pointer(join, false);
  r.step(2);
  EXPECT_EQ(r.state(), AppState::Lobby);
  ASSERT_TRUE(r.world().has_resource<net::RoomSocket>());
  const net::Lobby& lobby = r.resource<net::Lobby>();
  // The code is the one the main menu starts with, as nothing was typed before the click.
  EXPECT_EQ(lobby.room, "PLAY");
  EXPECT_TRUE(lobby.own_id);
  EXPECT_TRUE(lobby.local_entry);
  EXPECT_EQ(lobby.sent_entry, lobby.local_entry);  // announced, to nobody yet
}

}  // namespace
}  // namespace quillmere::ui
