// quillmere-signal as a program: joining, relaying and leaving, every kind of bad input, each
// answered as it should be while the server keeps serving, and connections that never finish
// their upgrade or come beyond the caps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "eng/net/peer_id.hpp"
#include "support/child_process.hpp"
#include "support/raw_websocket.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using quillmere::test::RawWebSocket;

// Runs the signalling server as a child process and talks to it over loopback sockets. A WebSocket
// client joins a room through its request path, gets a welcome, and then reads replies and notices
// in the order they were sent, so a test has to take in or skip a peer_joined before it can see
// what follows. Plain TCP connections play the clients that never finish their upgrade. The
// fixture's tests share one configuration; the limit, share and log tests start servers of their
// own. Several checks depend on real time, with deadlines around them.
constexpr std::uint64_t ID_BASE = 0x7000;
// 262144 bytes, room for about four of the 60 KB signals that the stopped-reader test sends.
constexpr std::size_t OUTPUT_CAP = 256u << 10;

// Silence or a frame other than text becomes a placeholder object, so the caller's comparison
// fails with something readable. Text that is not JSON gives a discarded value, as exceptions are
// turned off.
json next_json(RawWebSocket& ws) {
  auto frame = ws.next_message(5s);
  if (!frame || frame->opcode != 1) return json{{"type", "<no text frame>"}};
  return json::parse(frame->payload, nullptr, false);
}

// Skips whatever was queued before the close frame. Returns 0 when no frame comes; the five
// seconds start again with each frame.
int close_code(RawWebSocket& ws) {
  for (;;) {
    auto frame = ws.next_frame(5s);
    if (!frame) return 0;
    if (frame->opcode == 8) return frame->close_code();
  }
}

// GoogleTest builds a new fixture for each test, so each gets its own server and no peer or room
// carries over.
class SignalServerTest : public testing::Test {
 protected:
  // Two seconds of idle timeout let the silent-peer test finish within its six-second deadline.
  quillmere::test::SignalServerProcess server_{
      ID_BASE, {"--idle-timeout", "2", "--output-cap", std::to_string(OUTPUT_CAP)}};

  std::unique_ptr<RawWebSocket> connect(const std::string& path, int receive_buffer = 0) {
    return std::make_unique<RawWebSocket>(server_.address(), path, receive_buffer);
  }

  // Joins and returns the welcome.
  json join(RawWebSocket& ws) {
    // An ASSERT cannot be used in a function that returns a value, so a refused upgrade is
    // recorded here and the read goes on.
    EXPECT_TRUE(ws.upgraded()) << ws.status();
    return next_json(ws);
  }

  void expect_alive() {
    // Two separate checks: the server still answers a request, and its process has not ended. A
    // wait of 0 ms merely polls.
    EXPECT_NE(quillmere::test::http_get(server_.address(), "/health").find("200 OK"),
              std::string::npos);
    EXPECT_FALSE(server_.process().wait(0ms).has_value()) << "the server exited";
  }
};

// signal_of_size looks for the "v=0" in this text and grows the message there, so the two must
// change together.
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
  // The first peer's id carries the base plus one in its high half, 0x7001 here.
  EXPECT_EQ(eng::peer_id_high(*eng::parse_peer_id(first_id)), ID_BASE + 1);

  auto second = connect("/ROOM");
  json second_welcome = join(*second);
  std::string second_id = second_welcome["id"];
  // The newcomer learns of the others from its welcome, while those already in the room get a
  // peer_joined.
  EXPECT_EQ(second_welcome["peers"], json::array({first_id}));
  EXPECT_LT(first_id, second_id);  // same-length hex compares like the numbers
  EXPECT_EQ(next_json(*first), (json{{"type", "peer_joined"}, {"id", second_id}}));

  // A forged "from" is replaced by the sender's own id.
  json forged = json::parse(signal_to(first_id));
  forged["from"] = first_id;
  second->send_text(forged.dump());
  // The sender wrote first_id into "from"; what arrives must name second_id, with the data
  // untouched.
  json relayed = next_json(*first);
  EXPECT_EQ(relayed["type"], "signal");
  EXPECT_EQ(relayed["from"], second_id);
  EXPECT_EQ(relayed["data"], forged["data"]);

  first->send_text(R"({"type":"ping"})");
  EXPECT_EQ(next_json(*first)["type"], "pong");

  // Destroying the client ends its connection, which the room hears of as peer_left.
  second.reset();
  EXPECT_EQ(next_json(*first), (json{{"type", "peer_left"}, {"id", second_id}}));

  auto other_room = connect("/%C3%A9t%C3%A9%20A");
  json other = join(*other_room);
  EXPECT_EQ(other["room"], "\u00e9t\u00e9 A");
  // An empty peer list shows that the first room's member is not visible from this one.
  EXPECT_TRUE(other["peers"].empty());
}

TEST_F(SignalServerTest, BadRoomNamesAreRefusedWithTheirCloseCode) {
  // A raw "/", "?" or "#" would make two forms of one name: they come encoded, or not at all.
  const std::vector<std::string> paths{
      "/",       "/" + std::string(65, 'a'),
      "/%FF",    "/%C3",
      "/%01",    "/%7F",
      "/%C2%85", "/a%00b",
      "/a/b",    "/a?x=1",
      "/a#b",    "/x/../y",
      "/a?",     "http://127.0.0.1/abs",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    auto ws = connect(path);
    // The upgrade goes through even for a bad name, because the error message and the close code
    // travel over the WebSocket.
    ASSERT_TRUE(ws->upgraded());
    EXPECT_EQ(next_json(*ws), (json{{"type", "error"}, {"code", "bad_room"}}));
    EXPECT_EQ(close_code(*ws), 4000);
  }
  // Broken escapes make no valid URL: refused before the upgrade.
  for (const char* path : {"/%G1", "/%4"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(connect(path)->status(), 400);
  }
  // 64 bytes is the longest name allowed; the list above holds the same name with 65.
  auto longest = connect("/" + std::string(64, 'a'));
  EXPECT_EQ(join(*longest)["type"], "welcome");
  expect_alive();
}

TEST_F(SignalServerTest, NinthPeerIsRefusedAsRoomFull) {
  // Owns the clients: one that went out of scope would leave the room and free a place for the
  // ninth.
  std::vector<std::unique_ptr<RawWebSocket>> members;
  for (int i = 0; i < 8; ++i) {
    members.push_back(connect("/FULL"));
    ASSERT_EQ(join(*members.back())["type"], "welcome");
  }
  auto late = connect("/FULL");
  EXPECT_EQ(next_json(*late), (json{{"type", "error"}, {"code", "room_full"}}));
  EXPECT_EQ(close_code(*late), 4001);
  members.front()->send_text(R"({"type":"ping"})");
  json reply;
  do {
    // The first member has not read the notices of the seven joins after its own, and they come
    // before the pong.
    reply = next_json(*members.front());
  } while (reply["type"] == "peer_joined");
  EXPECT_EQ(reply["type"], "pong");
}

TEST_F(SignalServerTest, MalformedMessagesAreAnsweredThenRepeatedErrorsClose) {
  auto peer = connect("/ROOM");
  std::string peer_id = join(*peer)["id"];
  auto sender = connect("/ROOM");
  join(*sender);
  // The code is the one expected in the error reply to the text.
  struct Case {
    std::string text;
    const char* code;
  };
  // Each row draws one reply, so the loop sends and reads in step. peer_id belongs to a member of
  // the room, so the rows that use it fail on their data and not on the recipient.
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
  // Above the default message cap of 65536 bytes.
  ws->send_text(std::string(70000, 'x'));
  // "Too big", unless the reset for the unread rest of the frame overtakes the close frame.
  int code = close_code(*ws);
  // 1009 is the close code for a message too big. 1006 is never sent in a frame; it stands for a
  // connection that ended without one.
  EXPECT_TRUE(code == 1009 || code == 1006) << code;
  expect_alive();
}

TEST_F(SignalServerTest, FloodIsRateLimitedThenClosed) {
  auto ws = connect("/ROOM");
  join(*ws);
  // All are sent before any reply is read, so they reach the server as one burst.
  for (int i = 0; i < 300; ++i) ws->send_text(R"({"type":"ping"})");
  int pongs = 0;
  int limited = 0;
  for (;;) {
    auto frame = ws->next_message(5s);
    // Also the way out of the loop if the server goes quiet without closing.
    ASSERT_TRUE(frame.has_value());
    if (frame->opcode == 8) {
      EXPECT_EQ(frame->close_code(), 4002);
      break;
    }
    json reply = json::parse(frame->payload);
    if (reply["type"] == "pong") ++pongs;
    if (reply == json{{"type", "error"}, {"code", "rate_limited"}}) ++limited;
  }
  // How many pings get through depends on timing, so the bounds are loose: at least 150, but not
  // all 300.
  EXPECT_GE(pongs, 150);
  EXPECT_LT(pongs, 300);
  // This number is exact: ten rate_limited errors are sent before the connection closes with 4002.
  EXPECT_EQ(limited, 10);
  expect_alive();
}

TEST_F(SignalServerTest, PeerThatNeverAnswersPingsIsDroppedWhileOneThatDoesStays) {
  // Nothing reads from this client until the other has seen it leave, so the server's pings get no
  // answer.
  auto silent = connect("/ROOM");
  std::string silent_id = join(*silent)["id"];
  auto answering = connect("/ROOM");
  join(*answering);
  // The answering peer hears the silent one leave; its own pong answers keep it in.
  json left;
  auto deadline = std::chrono::steady_clock::now() + 6s;
  while (std::chrono::steady_clock::now() < deadline) {
    // The loop stops at the first peer_left; a read with nothing to give returns the placeholder
    // and the deadline is looked at again.
    left = next_json(*answering);
    if (left["type"] == "peer_left") break;
  }
  EXPECT_EQ(left, (json{{"type", "peer_left"}, {"id", silent_id}}));
  // Reads off what was queued for the silent peer until the close; no frame within a second means
  // it was not dropped.
  for (;;) {
    auto frame = silent->next_frame(1s, false);
    ASSERT_TRUE(frame.has_value()) << "the silent peer is still connected";
    if (frame->opcode == 8) break;
  }
  answering->send_text(R"({"type":"ping"})");
  EXPECT_EQ(next_json(*answering)["type"], "pong");
}

TEST_F(SignalServerTest, PeerThatStopsReadingIsDroppedAtTheOutputCap) {
  // A small receive buffer holds little of the traffic, so the backlog grows on the server's side
  // and meets the output cap sooner.
  auto reader = connect("/ROOM", 4096);
  std::string reader_id = join(*reader)["id"];
  auto sender = connect("/ROOM");
  join(*sender);
  // Stays below the 65536-byte message cap, so that the reader's backlog is what trips and not the
  // sender's message size.
  std::string big = json{{"type", "signal"},
                         {"to", reader_id},
                         {"data", {{"type", "offer"}, {"sdp", std::string(60000, 's')}}}}
                        .dump();
  // About 9 MB in all, far more than the 256 KiB cap. The count also stays within the 150 messages
  // the flood test expects to get through.
  for (int i = 0; i < 150; ++i) sender->send_text(big);
  json left;
  // Errors are passed over, since signals sent after the reader has gone have no recipient.
  // rate_limited ends the loop and fails the comparison below, as it would mean the sender was
  // held back.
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
  // 1001 is the "going away" code: peers are told before the process ends with status 0.
  EXPECT_EQ(close_code(*ws), 1001);
  EXPECT_EQ(server_.process().wait(5s), 0);
}

// A plain TCP connection (from `source` when given) that sends `first_bytes` and then nothing.
class RawConnection {
 public:
  RawConnection(const std::string& address, std::string_view first_bytes,
                const std::string& source = {})
      : fd_(quillmere::test::connect_tcp(address, source)) {
    // A connection that could not be opened counts as ended by the server, and closed_by_server
    // then never calls recv on the bad descriptor.
    if (fd_ < 0) closed_ = true;
    // MSG_NOSIGNAL keeps a server that has already closed from killing the test with SIGPIPE.
    if (!first_bytes.empty() && fd_ >= 0)
      send(fd_, first_bytes.data(), first_bytes.size(), MSG_NOSIGNAL);
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  // The object owns its descriptor, and a copy would close it a second time. The lists hold
  // unique_ptrs for this reason.
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Whether the server has ended the connection (end of stream or reset), without waiting.
  bool closed_by_server() {
    char chunk[512];
    while (!closed_) {
      ssize_t got = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got > 0) continue;  // a refusal's "503", read past
      // Nothing to read yet means the connection is still open.
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      // Reached at end of stream or on another error such as a reset. The result is kept, so later
      // calls return at once.
      closed_ = true;
    }
    return closed_;
  }

 private:
  int fd_;
  bool closed_ = false;
};

using Connections = std::vector<std::unique_ptr<RawConnection>>;

// The returned list owns the sockets: clearing it closes the client side of them all.
Connections open_connections(const std::string& address, int count, std::string_view first_bytes,
                             const std::string& source = {}) {
  Connections connections;
  for (int i = 0; i < count; ++i) {
    connections.push_back(std::make_unique<RawConnection>(address, first_bytes, source));
  }
  return connections;
}

std::size_t closed_count(Connections& connections) {
  std::size_t closed = 0;
  // Every connection is asked, so data waiting on any of them is read off along the way.
  for (auto& connection : connections) closed += connection->closed_by_server() ? 1 : 0;
  return closed;
}

// Waits until `closed_count` reaches `count` or `timeout` passes; the count reached.
std::size_t wait_closed(Connections& connections, std::size_t count,
                        std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // Counts once before looking at the clock, so connections that are already closed are found
  // without a sleep.
  std::size_t closed = closed_count(connections);
  while (closed < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    closed = closed_count(connections);
  }
  return closed;
}

// Joins `room`, retrying while the server is still letting go of closed connections.
json join_when_free(const std::string& address, const std::string& room,
                    std::vector<std::unique_ptr<RawWebSocket>>& members) {
  auto deadline = std::chrono::steady_clock::now() + 3s;
  for (;;) {
    auto ws = std::make_unique<RawWebSocket>(address, "/" + room);
    if (ws->upgraded()) {
      json welcome = next_json(*ws);
      // After the deadline the last reply is returned whatever it is, so the caller's assertion
      // shows why the join failed.
      if (welcome["type"] == "welcome" || std::chrono::steady_clock::now() > deadline) {
        // Ownership moves to the caller, which keeps the peer in its room beyond this function.
        members.push_back(std::move(ws));
        return welcome;
      }
    } else if (std::chrono::steady_clock::now() > deadline) {
      return json{{"type", "<refused>"}, {"status", ws->status()}};
    }
    std::this_thread::sleep_for(50ms);
  }
}

// Stops before the blank line, so the server goes on waiting for headers. The pipelined case adds
// the remaining headers and completes it.
constexpr std::string_view HALF_UPGRADE =
    "GET /ROOM HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n";

// The offer of signal_to(to) with its description grown to make the message `size` bytes.
std::string signal_of_size(const std::string& to, std::size_t size) {
  // The size must not be below that of the plain message, as the unsigned subtraction would wrap.
  // With a plain message of 150 bytes, a size of 60000 inserts 59850 letters.
  std::string text = signal_to(to);
  text.insert(text.find("v=0") + 3, size - text.size(), 'x');
  return text;
}

// The length of the description in such a message: the inserted letters plus the three of "v=0".
// With 150 plain bytes and a size of 60000 that is 59853.
std::size_t sdp_size(std::size_t size, const std::string& to) {
  return size - signal_to(to).size() + 3;
}

// A signal of `size` bytes to `to` in fragments of `fragment` bytes, a ping between the first two.
void send_fragmented(RawWebSocket& ws, const std::string& to, std::size_t size,
                     std::size_t fragment) {
  const std::string text = signal_of_size(to, size);
  for (std::size_t at = 0; at < text.size(); at += fragment) {
    // True once, ahead of the second fragment. A control frame may sit between fragments and must
    // not end or lengthen the message.
    if (at == fragment) ws.send_frame(9, "");
    // The first frame carries the text opcode and the rest the continuation opcode 0; the last is
    // marked final. 60000 bytes in steps of 20000 make three frames, the one at 40000 final.
    ws.send_frame(at == 0 ? 1 : 0, std::string_view(text).substr(at, fragment),
                  at + fragment >= text.size());
  }
}

TEST_F(SignalServerTest, MessageOverTheCapHoweverFragmentedClosesTheSenderWhileItsPeerStays) {
  auto receiver = connect("/ROOM");
  std::string receiver_id = join(*receiver)["id"];
  auto sender = connect("/ROOM");
  std::string sender_id = join(*sender)["id"];
  // Takes the notice off the queue, so the next read gives the relayed signal.
  EXPECT_EQ(next_json(*receiver)["type"], "peer_joined");

  // Within the 64 KiB cap, fragments are relayed as one message.
  send_fragmented(*sender, receiver_id, 60000, 20000);
  json relayed = next_json(*receiver);
  EXPECT_EQ(relayed["from"], sender_id);
  EXPECT_EQ(relayed["data"]["sdp"].get<std::string>().size(), sdp_size(60000, receiver_id));

  // 300 KB in 50 KB fragments, each within the cap of a frame.
  send_fragmented(*sender, receiver_id, 300000, 50000);
  int code = close_code(*sender);
  EXPECT_TRUE(code == 1006 || code == 1009) << code;
  // The next thing the receiver hears is the departure, so no part of the oversized message was
  // relayed.
  EXPECT_EQ(next_json(*receiver), (json{{"type", "peer_left"}, {"id", sender_id}}));
  receiver->send_text(R"({"type":"ping"})");
  EXPECT_EQ(next_json(*receiver)["type"], "pong");

  // Sent straight behind the upgrade request, before the server has answered it.
  std::string upgrade(HALF_UPGRADE);
  upgrade += "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  // A text frame of 64 KiB + 1 bytes, masked with zeros.
  upgrade += std::string("\x81\xFF\0\0\0\0\0\x01\0\x01\0\0\0\0", 14);
  // More than the 65537 bytes announced, so the frame is complete.
  upgrade += std::string(70000, 'x');
  RawConnection pipelined(server_.address(), upgrade);
  auto deadline = std::chrono::steady_clock::now() + 3s;
  while (!pipelined.closed_by_server() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(pipelined.closed_by_server());
  receiver->send_text(R"({"type":"ping"})");
  // Getting the pong next also shows that the receiver was told of no new peer, although the
  // pipelined request named its room.
  EXPECT_EQ(next_json(*receiver)["type"], "pong");
  expect_alive();
}

TEST(SignalServerLimits, UnfinishedUpgradesCloseAtTheDeadlineThenARoomStillForms) {
  // Caps of 400 leave room for the 300 connections below, so what closes them is the one-second
  // deadline.
  quillmere::test::SignalServerProcess server{
      ID_BASE,
      {"--handshake-timeout", "1", "--max-handshakes", "400", "--max-connections", "400",
       "--max-per-address", "400", "--max-handshakes-per-address", "400"}};
  auto start = std::chrono::steady_clock::now();
  Connections idle = open_connections(server.address(), 150, {});
  Connections half = open_connections(server.address(), 150, HALF_UPGRADE);
  std::this_thread::sleep_for(500ms);
  // Halfway to the deadline all of them must still be open, which tells the deadline apart from a
  // refusal.
  EXPECT_EQ(closed_count(idle) + closed_count(half), 0u) << "closed before the deadline";
  // The deadline is checked four times a second.
  EXPECT_EQ(wait_closed(idle, idle.size(), 2500ms), idle.size());
  // These were opened just after the idle ones, so little more time is needed. Sending part of a
  // request must not extend the deadline.
  EXPECT_EQ(wait_closed(half, half.size(), 500ms), half.size());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

  std::vector<std::unique_ptr<RawWebSocket>> members;
  for (std::size_t i = 0; i < 3; ++i) {
    json welcome = join_when_free(server.address(), "AFTER", members);
    ASSERT_EQ(welcome["type"], "welcome");
    // The welcome lists the peers already there: none, then one, then two.
    EXPECT_EQ(welcome["peers"].size(), i);
  }
  EXPECT_EQ(next_json(*members.front())["type"], "peer_joined");
}

TEST(SignalServerLimits, ConnectionsBeyondACapAreRefusedAtOnceUntilTheyClose) {
  struct Case {
    const char* cap;
    int joined;  // WebSocket peers that count towards connections, not handshakes
    int kept;    // of 30 idle connections
  };
  // The tested cap is 10 in each row. With --max-connections the four joined peers use up part of
  // it, which leaves 6 for idle connections.
  const Case cases[] = {
      {"--max-handshakes", 0, 10},
      {"--max-per-address", 0, 10},
      {"--max-handshakes-per-address", 0, 10},
      {"--max-connections", 4, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    // Every other cap out of the way.
    std::vector<std::string> args{"--max-handshakes",
                                  "100",
                                  "--max-connections",
                                  "100",
                                  "--max-per-address",
                                  "100",
                                  "--max-handshakes-per-address",
                                  "100"};
    // Options stand at even places with their values right behind them, hence the step of two.
    for (std::size_t i = 0; i < args.size(); i += 2) {
      if (args[i] == c.cap) args[i + 1] = "10";
    }
    quillmere::test::SignalServerProcess server{ID_BASE, args};
    std::vector<std::unique_ptr<RawWebSocket>> members;
    for (int i = 0; i < c.joined; ++i)
      ASSERT_EQ(join_when_free(server.address(), "HELD", members)["type"], "welcome");
    Connections idle = open_connections(server.address(), 30, {});
    // 20 of the 30, or 24 in the row with joined peers.
    std::size_t refused = 30 - static_cast<std::size_t>(c.kept);
    EXPECT_EQ(wait_closed(idle, refused, 1s), refused);
    std::this_thread::sleep_for(300ms);
    // Counting again after a pause shows that the refusals stop at the cap and do not spread to
    // the connections already let in.
    EXPECT_EQ(closed_count(idle), refused) << "the ones within the cap stay until the deadline";
    // With the cap still filled, a proper WebSocket client is turned away as well.
    EXPECT_FALSE(RawWebSocket(server.address(), "/HELD").upgraded());

    // Closes the idle sockets. The server notices a little later, so the join that follows
    // retries.
    idle.clear();
    json welcome = join_when_free(server.address(), "HELD", members);
    ASSERT_EQ(welcome["type"], "welcome");
    // The peers that joined before the idle connections came are still in the room: none, or four.
    EXPECT_EQ(welcome["peers"].size(), static_cast<std::size_t>(c.joined));
  }
}

TEST(SignalServerLimits, RoomsAndPeersPerRoomAreCapped) {
  quillmere::test::SignalServerProcess server{ID_BASE, {"--max-rooms", "2", "--room-size", "3"}};
  std::vector<std::unique_ptr<RawWebSocket>> a;
  // Three peers fill room A, and with B below both rooms are taken.
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(join_when_free(server.address(), "A", a)["type"], "welcome");
  auto b = std::make_unique<RawWebSocket>(server.address(), "/B");
  ASSERT_EQ(next_json(*b)["type"], "welcome");

  RawWebSocket fourth(server.address(), "/A");
  EXPECT_EQ(next_json(fourth), (json{{"type", "error"}, {"code", "room_full"}}));
  EXPECT_EQ(close_code(fourth), 4001);
  RawWebSocket third_room(server.address(), "/C");
  // Room C does not exist yet, so the limit on rooms answers with server_full and 4003, unlike the
  // full room A with 4001.
  EXPECT_EQ(next_json(third_room), (json{{"type", "error"}, {"code", "server_full"}}));
  EXPECT_EQ(close_code(third_room), 4003);

  // Room B goes with its last peer, which makes room for C.
  b.reset();
  auto deadline = std::chrono::steady_clock::now() + 3s;
  json welcome;
  do {
    // A new client for each try, gone at the end of the round, so that a refused one does not
    // linger.
    RawWebSocket c(server.address(), "/C");
    welcome = next_json(c);
  } while (welcome["type"] != "welcome" && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(welcome["type"], "welcome");
}

// The server with its log on the same pipe as its output.
class LoggingServer {
 public:
  // The shell is there for the 2>&1 that joins the two streams. exec replaces it, so process_
  // controls the server itself. The executable arrives as $0 and the rest as "$@", which needs no
  // quoting. Port 0 lets the system choose, so the address has to be read from the output.
  LoggingServer()
      : process_("/bin/sh", {"-c", "exec \"$0\" \"$@\" 2>&1", QUILLMERE_SIGNAL_EXE, "--listen",
                             "127.0.0.1:0", "--id-base", "7000"}) {
    const std::string prefix = "listening on ";
    // Lines ahead of the address are dropped; ten seconds without a line ends the wait.
    for (auto line = process_.next_line(10s); line; line = process_.next_line(10s)) {
      if (line->starts_with(prefix)) {
        address_ = line->substr(prefix.size());
        return;
      }
    }
    // A constructor has no result to return, and without an address the object is of no use.
    throw std::runtime_error("signalling server did not start");
  }
  const std::string& address() const { return address_; }
  // The lines so far that hold `part`, kept across calls.
  std::vector<std::string> lines_with(const std::string& part) {
    for (std::string& line : process_.read_lines()) {
      // Matches are added to one list whatever the text, so a server object should be searched for
      // a single text.
      if (line.find(part) != std::string::npos) found_.push_back(std::move(line));
    }
    return found_;
  }

 private:
  quillmere::test::ChildProcess process_;
  std::string address_;
  std::vector<std::string> found_;
};

TEST(SignalServerLog, ClientsClosedForTooBigAMessageAreLoggedOnceASecondPerAddress) {
  LoggingServer server;
  // Closed for a message over the cap; once the server has let go of the connection.
  auto send_too_big = [&](const std::string& source) {
    RawWebSocket ws(server.address(), "/W", 0, source);
    ASSERT_EQ(next_json(ws)["type"], "welcome");
    ws.send_text(std::string(70000, 'x'));
    // Waiting for the close keeps the connections one after another. Any code will do, as a reset
    // may arrive ahead of the close frame.
    EXPECT_NE(close_code(ws), 0);
  };
  const std::string warning = "a message over 65536 bytes (--max-message)";
  auto start = std::chrono::steady_clock::now();
  // Six closings from one address make one line, and the other address gets its own: two lines in
  // all.
  for (int i = 0; i < 6; ++i) send_too_big("127.0.0.2");
  send_too_big("127.0.0.3");
  std::this_thread::sleep_for(200ms);
  auto lines = server.lines_with(warning);
  ASSERT_LT(std::chrono::steady_clock::now() - start, 1s) << "too slow to test the second";
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("from 127.0.0.2: "), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("from 127.0.0.3: "), std::string::npos) << lines[1];

  // The second has passed since the first line, so the next closing is logged again. It reports
  // the 5 in between, the second to the sixth.
  std::this_thread::sleep_until(start + 1100ms);
  send_too_big("127.0.0.2");
  auto deadline = std::chrono::steady_clock::now() + 2s;
  // The log arrives through a pipe some time after the close, hence the polling.
  while (lines.size() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    lines = server.lines_with(warning);
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[2].ends_with(warning + " (5 more since the last line)")) << lines[2];
}

// Each address's share of the upgrades, connections and rooms, at the defaults: four other
// addresses that take all theirs still leave an honest room of eight from one address room to meet.
TEST(SignalServerShares, AddressesAtTheirFullShareLeaveAnHonestRoomOfEightFromOneAddressIn) {
  enum class Hold { handshakes, connections, rooms };
  struct Case {
    const char* name;
    Hold hold;
    std::size_t tried;  // from each address
    std::size_t kept;
  };
  // Each row tries more than the default share: 8 handshakes, 16 connections or 4 rooms for an
  // address.
  const Case cases[] = {
      {"handshakes", Hold::handshakes, 12, 8},
      {"connections", Hold::connections, 20, 16},
      {"rooms", Hold::rooms, 6, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quillmere::test::SignalServerProcess server{ID_BASE};
    std::vector<Connections> half;
    std::vector<std::unique_ptr<RawWebSocket>> held;
    for (int a = 2; a <= 5; ++a) {
      const std::string source = "127.0.0." + std::to_string(a);
      SCOPED_TRACE(source);
      if (c.hold == Hold::handshakes) {
        half.push_back(
            open_connections(server.address(), static_cast<int>(c.tried), HALF_UPGRADE, source));
        // Of 12 half-finished upgrades 4 are closed promptly; the other 8 stay open in the list
        // and keep the share used up.
        EXPECT_EQ(wait_closed(half.back(), c.tried - c.kept, 1s), c.tried - c.kept);
        continue;
      }
      std::size_t kept = 0;
      for (std::size_t i = 0; i < c.tried; ++i) {
        // Connections fill four rooms of that address; rooms take one each.
        std::size_t room = c.hold == Hold::connections ? i % 4 : i;
        auto ws = std::make_unique<RawWebSocket>(
            server.address(), "/S" + std::to_string(a) + "-" + std::to_string(room), 0, source);
        // A connection over its share is refused with an HTTP 503 before any upgrade, whereas one
        // room too many is reported over the WebSocket below.
        if (!ws->upgraded()) {
          EXPECT_EQ(c.hold, Hold::connections);
          EXPECT_EQ(ws->status(), 503);
          continue;
        }
        json welcome = next_json(*ws);
        if (welcome["type"] == "welcome") {
          ++kept;
          // Keeps the peer connected until the honest room has met; letting go would free the
          // share.
          held.push_back(std::move(ws));
          continue;
        }
        EXPECT_EQ(c.hold, Hold::rooms);
        EXPECT_EQ(welcome, (json{{"type", "error"}, {"code", "server_full"}}));
        EXPECT_EQ(close_code(*ws), 4003);
      }
      // In the connections row the 16 that stay are spread four to a room, so the limit of 8 peers
      // to a room plays no part.
      EXPECT_EQ(kept, c.kept);
    }
    std::vector<std::unique_ptr<RawWebSocket>> room;
    for (std::size_t i = 0; i < 8; ++i) {
      // No source is given, and eight peers from one address fit its shares: one room, and a
      // handshake that is over before the next begins.
      room.push_back(std::make_unique<RawWebSocket>(server.address(), "/HONEST"));
      ASSERT_TRUE(room.back()->upgraded()) << room.back()->status();
      json welcome = next_json(*room.back());
      ASSERT_EQ(welcome["type"], "welcome");
      EXPECT_EQ(welcome["peers"].size(), i);
    }
  }
}

}  // namespace
