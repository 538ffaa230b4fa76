// quillmere-signal as a program: joining, relaying and leaving, and every kind of bad input,
// each answered as it should be while the server keeps serving.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "eng/net/peer_id.hpp"
#include "support/child_process.hpp"
#include "support/raw_websocket.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using quillmere::test::RawWebSocket;

constexpr std::uint64_t ID_BASE = 0x7000;
constexpr std::size_t OUTPUT_CAP = 256u << 10;

class SignalServerTest : public testing::Test {
 protected:
  quillmere::test::SignalServerProcess server_{
      ID_BASE, {"--idle-timeout", "2", "--output-cap", std::to_string(OUTPUT_CAP)}};

  std::unique_ptr<RawWebSocket> connect(const std::string& path, int receive_buffer = 0) {
    return std::make_unique<RawWebSocket>(server_.address(), path, receive_buffer);
  }

  static json next_json(RawWebSocket& ws) {
    auto frame = ws.next_message(5s);
    if (!frame || frame->opcode != 1) return json{{"type", "<no text frame>"}};
    return json::parse(frame->payload, nullptr, false);
  }

  // Joins and returns the welcome.
  json join(RawWebSocket& ws) {
    EXPECT_TRUE(ws.upgraded()) << ws.status();
    return next_json(ws);
  }

  static int close_code(RawWebSocket& ws) {
    for (;;) {
      auto frame = ws.next_frame(5s);
      if (!frame) return 0;
      if (frame->opcode == 8) return frame->close_code();
    }
  }

  void expect_alive() {
    EXPECT_NE(quillmere::test::http_get(server_.address(), "/health").find("200 OK"),
              std::string::npos);
    EXPECT_FALSE(server_.process().wait(0ms).has_value()) << "the server exited";
  }
};

std::string signal_to(const std::string& to) {
  return json{{"type", "signal"}, {"to", to}, {"data", {{"type", "offer"}, {"sdp", "v=0"}}}}.dump();
}

TEST_F(SignalServerTest, HealthPathAnswersOk) {
  std::string reply = quillmere::test::http_get(server_.address(), "/health");
  EXPECT_NE(reply.find("200 OK"), std::string::npos);
  EXPECT_NE(reply.find("ok\n"), std::string::npos);
}

TEST_F(SignalServerTest, PeersMeetInJoinOrderAndRelayWithTheServerStampedSender) {
  auto first = connect("/ROOM");
  json welcome = join(*first);
  ASSERT_EQ(welcome["type"], "welcome");
  EXPECT_EQ(welcome["version"], 1);
  EXPECT_EQ(welcome["room"], "ROOM");
  EXPECT_TRUE(welcome["peers"].empty());
  std::string first_id = welcome["id"];
  EXPECT_EQ(eng::peer_id_high(*eng::parse_peer_id(first_id)), ID_BASE + 1);

  auto second = connect("/ROOM");
  json second_welcome = join(*second);
  std::string second_id = second_welcome["id"];
  EXPECT_EQ(second_welcome["peers"], json::array({first_id}));
  EXPECT_LT(first_id, second_id);  // same-length hex compares like the numbers
  EXPECT_EQ(next_json(*first), (json{{"type", "peer_joined"}, {"id", second_id}}));

  // A forged "from" is replaced by the sender's own id.
  json forged = json::parse(signal_to(first_id));
  forged["from"] = first_id;
  second->send_text(forged.dump());
  json relayed = next_json(*first);
  EXPECT_EQ(relayed["type"], "signal");
  EXPECT_EQ(relayed["from"], second_id);
  EXPECT_EQ(relayed["data"], forged["data"]);

  first->send_text(R"({"type":"ping"})");
  EXPECT_EQ(next_json(*first)["type"], "pong");

  second.reset();
  EXPECT_EQ(next_json(*first), (json{{"type", "peer_left"}, {"id", second_id}}));

  auto other_room = connect("/%C3%A9t%C3%A9%20A");
  json other = join(*other_room);
  EXPECT_EQ(other["room"], "\u00e9t\u00e9 A");
  EXPECT_TRUE(other["peers"].empty());
}

TEST_F(SignalServerTest, BadRoomNamesAreRefusedWithTheirCloseCode) {
  const std::vector<std::string> paths{
      "/", "/" + std::string(65, 'a'), "/%FF", "/%C3", "/%01", "/%7F", "/%C2%85"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    auto ws = connect(path);
    ASSERT_TRUE(ws->upgraded());
    EXPECT_EQ(next_json(*ws), (json{{"type", "error"}, {"code", "bad_room"}}));
    EXPECT_EQ(close_code(*ws), 4000);
  }
  // Broken escapes and an escaped NUL make no valid URL: refused before the upgrade.
  for (const char* path : {"/%G1", "/%4", "/a%00b"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(connect(path)->status(), 400);
  }
  auto longest = connect("/" + std::string(64, 'a'));
  EXPECT_EQ(join(*longest)["type"], "welcome");
  expect_alive();
}

TEST_F(SignalServerTest, SeventeenthPeerIsRefusedAsRoomFull) {
  std::vector<std::unique_ptr<RawWebSocket>> members;
  for (int i = 0; i < 16; ++i) {
    members.push_back(connect("/FULL"));
    ASSERT_EQ(join(*members.back())["type"], "welcome");
  }
  auto late = connect("/FULL");
  EXPECT_EQ(next_json(*late), (json{{"type", "error"}, {"code", "room_full"}}));
  EXPECT_EQ(close_code(*late), 4001);
  members.front()->send_text(R"({"type":"ping"})");
  json reply;
  do {
    reply = next_json(*members.front());
  } while (reply["type"] == "peer_joined");
  EXPECT_EQ(reply["type"], "pong");
}

TEST_F(SignalServerTest, MalformedMessagesAreAnsweredThenRepeatedErrorsClose) {
  auto peer = connect("/ROOM");
  std::string peer_id = join(*peer)["id"];
  auto sender = connect("/ROOM");
  join(*sender);
  struct Case {
    std::string text;
    const char* code;
  };
  const std::vector<Case> cases{
      {"not json", "malformed"},
      {"[1,2]", "malformed"},
      {"{}", "malformed"},
      {R"({"type":5})", "malformed"},
      {R"({"type":"teleport"})", "unknown_type"},
      {R"({"type":"signal"})", "malformed"},
      {signal_to("xyz"), "bad_peer_id"},
      {R"({"type":"signal","to":")" + peer_id + R"(","data":{"type":"offer"}})", "malformed"},
      {R"({"type":"signal","to":")" + peer_id +
           R"(","data":{"type":"candidate","mline":-1,"candidate":"c"}})",
       "malformed"},
      {signal_to(std::string(32, 'f')), "unknown_peer"},  // not counted: peers come and go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sender->send_text(c.text);
    EXPECT_EQ(next_json(*sender), (json{{"type", "error"}, {"code", c.code}}));
  }
  sender->send_frame(2, "binary");
  EXPECT_EQ(next_json(*sender), (json{{"type", "error"}, {"code", "binary_frame"}}));
  // Ten counted errors so far, plus the binary frame: closed.
  EXPECT_EQ(close_code(*sender), 4002);
  expect_alive();
}

TEST_F(SignalServerTest, OversizedFrameClosesThatConnectionOnly) {
  auto ws = connect("/ROOM");
  join(*ws);
  ws->send_text(std::string(70000, 'x'));
  // "Too big", unless the reset for the unread rest of the frame overtakes the close frame.
  int code = close_code(*ws);
  EXPECT_TRUE(code == 1009 || code == 1006) << code;
  expect_alive();
}

TEST_F(SignalServerTest, FloodIsRateLimitedThenClosed) {
  auto ws = connect("/ROOM");
  join(*ws);
  for (int i = 0; i < 300; ++i) ws->send_text(R"({"type":"ping"})");
  int pongs = 0;
  int limited = 0;
  for (;;) {
    auto frame = ws->next_message(5s);
    ASSERT_TRUE(frame.has_value());
    if (frame->opcode == 8) {
      EXPECT_EQ(frame->close_code(), 4002);
      break;
    }
    json reply = json::parse(frame->payload);
    if (reply["type"] == "pong") ++pongs;
    if (reply == json{{"type", "error"}, {"code", "rate_limited"}}) ++limited;
  }
  EXPECT_GE(pongs, 150);
  EXPECT_LT(pongs, 300);
  EXPECT_EQ(limited, 10);
  expect_alive();
}

TEST_F(SignalServerTest, PeerThatNeverAnswersPingsIsDroppedWhileOneThatDoesStays) {
  auto silent = connect("/ROOM");
  std::string silent_id = join(*silent)["id"];
  auto answering = connect("/ROOM");
  join(*answering);
  // The answering peer hears the silent one leave; its own pong answers keep it in.
  json left;
  auto deadline = std::chrono::steady_clock::now() + 6s;
  while (std::chrono::steady_clock::now() < deadline) {
    left = next_json(*answering);
    if (left["type"] == "peer_left") break;
  }
  EXPECT_EQ(left, (json{{"type", "peer_left"}, {"id", silent_id}}));
  for (;;) {
    auto frame = silent->next_frame(1s, false);
    ASSERT_TRUE(frame.has_value()) << "the silent peer is still connected";
    if (frame->opcode == 8) break;
  }
  answering->send_text(R"({"type":"ping"})");
  EXPECT_EQ(next_json(*answering)["type"], "pong");
}

TEST_F(SignalServerTest, PeerThatStopsReadingIsDroppedAtTheOutputCap) {
  auto reader = connect("/ROOM", 4096);
  std::string reader_id = join(*reader)["id"];
  auto sender = connect("/ROOM");
  join(*sender);
  std::string big = json{{"type", "signal"},
                         {"to", reader_id},
                         {"data", {{"type", "offer"}, {"sdp", std::string(60000, 's')}}}}
                        .dump();
  for (int i = 0; i < 150; ++i) sender->send_text(big);
  json left;
  do {
    left = next_json(*sender);
  } while (left["type"] == "error" && left["code"] != "rate_limited");
  EXPECT_EQ(left, (json{{"type", "peer_left"}, {"id", reader_id}}));
  expect_alive();
}

TEST_F(SignalServerTest, SigtermClosesEveryConnectionAndExitsCleanly) {
  auto ws = connect("/ROOM");
  join(*ws);
  server_.process().signal(SIGTERM);
  EXPECT_EQ(close_code(*ws), 1001);
  EXPECT_EQ(server_.process().wait(5s), 0);
}

}  // namespace
