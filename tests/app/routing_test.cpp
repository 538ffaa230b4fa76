// "--room" joins the room at start-up; with no signalling service to reach, the room screen
// shows the error form and the game goes on.
#include "app/routing.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/room_socket.hpp"
#include "support/screen_runner.hpp"
#include "ui/room_screen.hpp"

namespace quillmere::testing {
namespace {

// A loopback port that nothing listens on once this returns.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST(RoomOption, WithoutASignallingServiceTheRoomScreenShowsTheErrorAndPlayGoesOn) {
  LaunchOptions options;
  options.room = "ABCD";
  options.signal = "ws://127.0.0.1:" + std::to_string(closed_port());
  ScreenRunner r(options);
  r.world().remove_resource<net::RoomSocketOpener>();
  const std::string error =
      "Lost connection to the signaling service\nCheck the signaling address and try again.";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::string> status;
  while (std::chrono::steady_clock::now() < deadline) {
    r.step();
    status = r.texts<ui::LobbyStatus>();
    if (status.size() == 1 && status[0] == error) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(status, std::vector<std::string>{error});
  EXPECT_EQ(r.resource<net::Lobby>().room, "ABCD");
  // The room stays until the player leaves it; the game keeps running in the room screen.
  r.step(30);
  EXPECT_EQ(r.state(), AppState::Lobby);
  EXPECT_TRUE(r.world().has_resource<net::RoomSocket>());
  EXPECT_EQ(r.texts<ui::LobbyStatus>(), std::vector<std::string>{error});
}

}  // namespace
}  // namespace quillmere::testing
