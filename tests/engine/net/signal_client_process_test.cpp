// The room socket's signalling client against quillmere-signal: room names reach the server as
// typed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "eng/net/webrtc_room_socket.hpp"
#include "support/child_process.hpp"
#include "support/raw_websocket.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using quillmere::test::RawWebSocket;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t ID_BASE = 0x6000;

std::unique_ptr<eng::RoomSocket> open_socket(const std::string& url) {
  eng::RoomSocketConfig config;
  config.room_url = url;
  config.loopback_only = true;
  return eng::open_webrtc_room_socket(config);
}

std::optional<eng::PeerId> wait_for_id(eng::RoomSocket& socket) {
  auto deadline = Clock::now() + 10s;
  while (!socket.own_id() && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  return socket.own_id();
}

json next_json(RawWebSocket& ws) {
  auto frame = ws.next_message(5s);
  if (!frame || frame->opcode != 1) return json{{"type", "<no text frame>"}};
  return json::parse(frame->payload, nullptr, false);
}

TEST(SignalClient, RoomNamesReachTheServerAsTypedEachItsOwnRoom) {
  // Every name is a room of its own, so each address may be in all of them.
  quillmere::test::SignalServerProcess server{
      ID_BASE, {"--max-per-address", "64", "--max-rooms-per-address", "64"}};
  struct Case {
    std::string name;
    std::string path;  // the same room as the server reads it, encoded by hand
  };
  const std::vector<Case> cases{
      {"a b/../c?x=1#\xC3\xA9", "/a%20b%2F..%2Fc%3Fx%3D1%23%C3%A9"},
      {"/a/b", "/%2Fa%2Fb"},
      {"a/b", "/a%2Fb"},
      {"a%2Fb", "/a%252Fb"},
      {"..", "/%2E%2E"},
      {".", "/%2E"},
      {"100% sure", "/100%25%20sure"},
      {"\xC3\x89t\xC3\x89", "/%C3%89t%C3%89"},
      {"#", "/%23"},
      {"?", "/%3F"},
  };
  std::vector<std::unique_ptr<eng::RoomSocket>> sockets;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sockets.push_back(open_socket(server.room_url(c.name)));
    auto id = wait_for_id(*sockets.back());
    ASSERT_TRUE(id.has_value());
    RawWebSocket checker(server.address(), c.path);
    ASSERT_TRUE(checker.upgraded()) << checker.status();
    json welcome = next_json(checker);
    EXPECT_EQ(welcome["room"], c.name);
    // Alone there: no other name came to the same room.
    EXPECT_EQ(welcome["peers"], json::array({eng::peer_id_text(*id)}));
  }
  for (auto& socket : sockets) EXPECT_FALSE(socket->peer_changes().signalling_lost);
}

}  // namespace
