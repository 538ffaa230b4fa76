// Room URLs become handshake URLs with the room percent-encoded; bad URLs become nothing.
#include "eng/net/room_url.hpp"

#include <gtest/gtest.h>

namespace {

// Checks the text work behind room URLs: turning a ws or wss URL into the http or https handshake
// URL, and percent-coding in both directions. Everything after the slash that ends the host is one
// room name, so slashes, question marks and even a percent sign inside it are escaped, and a name
// already holding %2F becomes %252F.
TEST(RoomUrl, HandshakeUrlEncodesTheRoomAndRefusesOtherSchemes) {
  struct Case {
    const char* room_url;
    std::optional<std::string> handshake;
  };
  const Case cases[] = {
      {"ws://127.0.0.1:3536/ABCD", "http://127.0.0.1:3536/ABCD"},
      {"wss://example.org/ABCD", "https://example.org/ABCD"},
      {"ws://127.0.0.1:3536/A B%", "http://127.0.0.1:3536/A%20B%25"},
      {"ws://127.0.0.1:3536/\xC3\xA9t\xC3\xA9", "http://127.0.0.1:3536/%C3%A9t%C3%A9"},
      // The room is one segment, whatever it holds.
      {"ws://h:1/a b/../c?x=1#\xC3\xA9", "http://h:1/a%20b%2F..%2Fc%3Fx%3D1%23%C3%A9"},
      {"ws://h:1//a/b", "http://h:1/%2Fa%2Fb"},
      {"ws://h:1/a%2Fb", "http://h:1/a%252Fb"},
      {"ws://h:1/..", "http://h:1/%2E%2E"},
      {"ws://h:1/.", "http://h:1/%2E"},
      {"ws://h:1/...", "http://h:1/..."},
      {"ws://h:1/", "http://h:1/"},
      {"ws://127.0.0.1:3536", "http://127.0.0.1:3536/"},
      {"ws://[::1]:3536/R", "http://[::1]:3536/R"},
      {"", std::nullopt},
      {"http://127.0.0.1:3536/ABCD", std::nullopt},
      {"ws:///ABCD", std::nullopt},
      {"ws://user@host/ABCD", std::nullopt},
      {"ws://ho st/ABCD", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eng::websocket_handshake_url(c.room_url), c.handshake) << c.room_url;
  }
}

// Encoding works on bytes: 0xFF is not valid UTF-8 and must still come back unchanged. An escape
// needs two hex digits, so a cut-off or non-hex one makes the whole result empty.
TEST(RoomUrl, PercentDecodingUndoesEncodingAndRefusesBrokenEscapes) {
  const std::string text = "A b/%\xFF~";
  EXPECT_EQ(eng::percent_decode(eng::percent_encode(text)), text);
  EXPECT_EQ(eng::percent_decode("%41%62"), "Ab");
  for (const char* broken : {"%", "%4", "%G1", "abc%x"}) {
    EXPECT_EQ(eng::percent_decode(broken), std::nullopt) << broken;
  }
}

}  // namespace
