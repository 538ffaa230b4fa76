// The room socket's signalling client against quillmere-signal: room names reach the server as
// typed, and relayed messages it cannot take are dropped with one warning a second while the
// socket stays in its room.
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "eng/core/log.hpp"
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

// The lines of one logger from here on.
class LogLines {
 public:
  explicit LogLines(const std::string& target)
      : logger_(eng::log::logger(target)),
        sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
    sink_->set_pattern("%l %v");
    logger_->sinks().push_back(sink_);
  }
  std::vector<std::string> lines() const { return sink_->last_formatted(); }
  std::vector<std::string> matching(const std::string& part) const {
    std::vector<std::string> found;
    for (const std::string& line : lines()) {
      if (line.find(part) != std::string::npos) found.push_back(line);
    }
    return found;
  }
  // Waits up to `timeout` for `count` lines holding `part`.
  std::vector<std::string> wait_for(const std::string& part, std::size_t count,
                                    std::chrono::milliseconds timeout) const {
    auto deadline = Clock::now() + timeout;
    auto found = matching(part);
    while (found.size() < count && Clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
      found = matching(part);
    }
    return found;
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

std::string offer_of_size(const std::string& to, std::size_t size) {
  std::string text =
      json{{"type", "signal"}, {"to", to}, {"data", {{"type", "offer"}, {"sdp", "v=0"}}}}.dump();
  text.insert(text.find("v=0") + 3, size - text.size(), 'x');
  return text;
}

TEST(SignalClient, RelayedMessagesTooBigAreDroppedWithAWarningASecondAndTheSocketStays) {
  // The largest message this server relays, with the relay's own fields, is above what the
  // socket takes.
  quillmere::test::SignalServerProcess server{
      ID_BASE, {"--max-message", "262144", "--output-cap", std::to_string(64u << 20)}};
  // Kept for the rest of the run: the socket's thread may still log as it winds down.
  static const LogLines* log = new LogLines("eng::net");
  auto socket = open_socket(server.room_url("BIG"));
  auto id = wait_for_id(*socket);
  ASSERT_TRUE(id.has_value());
  const std::string id_text = eng::peer_id_text(*id);
  RawWebSocket sender(server.address(), "/BIG");
  ASSERT_EQ(next_json(sender)["peers"], json::array({id_text}));

  const std::string big = offer_of_size(id_text, 262144);
  const std::string line = "ignoring signalling message (too_big: 262146 bytes)";
  for (int i = 0; i < 20; ++i) sender.send_text(big);
  auto first = log->wait_for(line, 1, 2s);
  auto first_at = Clock::now();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], "warning " + line + "\n");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(log->matching(line).size(), 1u) << "one line a second";

  std::this_thread::sleep_until(first_at + 1100ms);
  sender.send_text(big);
  auto both = log->wait_for(line, 2, 2s);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1], "warning " + line + " (19 more since the last line)\n");

  // Still in the room: signalling is up and a newcomer is told of this peer.
  EXPECT_FALSE(socket->peer_changes().signalling_lost);
  RawWebSocket newcomer(server.address(), "/BIG");
  json welcome = next_json(newcomer);
  ASSERT_EQ(welcome["type"], "welcome");
  EXPECT_NE(std::find(welcome["peers"].begin(), welcome["peers"].end(), id_text),
            welcome["peers"].end());
}

}  // namespace
