// The signalling messages survive their JSON form, and what does not parse says why.
#include "eng/net/signal_protocol.hpp"

#include <gtest/gtest.h>

namespace {

// Sends signalling messages through their JSON encoders and parsers, for both the server's and the
// client's side. A parser returns a variant holding either the message or a ProtocolError, so each
// test first checks which one it got and then reads it. Good messages must encode to the same text
// again after parsing; bad ones must give the error code that names their fault.
const eng::PeerId A = eng::peer_id_from_halves(1, 2);
const eng::PeerId B = eng::peer_id_from_halves(3, 4);

TEST(SignalProtocol, ServerMessagesRoundTrip) {
  // Covers both values of the session description's flag and each kind of signal payload, since
  // each has its own JSON form.
  const eng::ServerMessage messages[] = {
      eng::WelcomeMessage{A, "ROOM \xC3\xA9", {B, A}},
      eng::PeerJoinedMessage{B},
      eng::PeerLeftMessage{B},
      eng::SignalFromMessage{B, eng::SessionDescription{true, "v=0\r\n"}},
      eng::SignalFromMessage{B, eng::SessionDescription{false, "v=0\r\n"}},
      eng::SignalFromMessage{B,
                             eng::IceCandidate{0, "candidate:1 1 UDP 1 127.0.0.1 5000 typ host"}},
      eng::SignalFromMessage{B, eng::LinkDropped{}},
      eng::PongMessage{},
      eng::ErrorMessage{"room_full"},
  };
  for (const auto& message : messages) {
    std::string text = eng::encode_server_message(message);
    auto parsed = eng::parse_server_message(text);
    ASSERT_TRUE(std::holds_alternative<eng::ServerMessage>(parsed)) << text;
    // Comparing the re-encoded text needs no equality operator on the message types.
    EXPECT_EQ(eng::encode_server_message(std::get<eng::ServerMessage>(parsed)), text);
  }
}

TEST(SignalProtocol, ClientMessagesRoundTripAndBadOnesNameTheirFault) {
  // Index 3 and the candidate "c" show that the candidate text is not checked for ICE syntax here.
  for (const eng::ClientMessage& message :
       {eng::ClientMessage{eng::PingMessage{}},
        eng::ClientMessage{eng::SignalToMessage{A, eng::IceCandidate{3, "c"}}},
        eng::ClientMessage{eng::SignalToMessage{A, eng::LinkDropped{}}}}) {
    std::string text = eng::encode_client_message(message);
    auto parsed = eng::parse_client_message(text);
    ASSERT_TRUE(std::holds_alternative<eng::ClientMessage>(parsed)) << text;
    EXPECT_EQ(eng::encode_client_message(std::get<eng::ClientMessage>(parsed)), text);
  }
  struct Case {
    const char* text;
    const char* code;
  };
  // A bare JSON string parses as JSON but is no object, hence malformed. In the last two rows the
  // peer id is a full 32 hex digits, so the fault lies in the data: an empty sdp, and an mline of
  // 256, one more than a byte holds.
  const Case cases[] = {
      {"", "malformed"},
      {"\"ping\"", "malformed"},
      {R"({"type":"fly"})", "unknown_type"},
      {R"({"type":"signal","to":"12","data":{"type":"offer","sdp":"v"}})", "bad_peer_id"},
      {R"({"type":"signal","to":"00000000000000010000000000000002","data":{"type":"offer","sdp":""}})",
       "malformed"},
      {R"({"type":"signal","to":"00000000000000010000000000000002","data":{"type":"candidate","mline":256,"candidate":"c"}})",
       "malformed"},
  };
  for (const Case& c : cases) {
    auto parsed = eng::parse_client_message(c.text);
    ASSERT_TRUE(std::holds_alternative<eng::ProtocolError>(parsed)) << c.text;
    EXPECT_EQ(std::get<eng::ProtocolError>(parsed).code, c.code) << c.text;
  }
}

TEST(SignalProtocol, WelcomeOfAnotherVersionIsRefused) {
  // The other fields are well formed and the id is A's text form, so the version alone causes the
  // refusal.
  auto parsed = eng::parse_server_message(
      R"({"type":"welcome","version":2,"id":"00000000000000010000000000000002","room":"R","peers":[]})");
  ASSERT_TRUE(std::holds_alternative<eng::ProtocolError>(parsed));
  EXPECT_EQ(std::get<eng::ProtocolError>(parsed).code, "bad_version");
}

}  // namespace
