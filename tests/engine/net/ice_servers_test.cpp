// ICE server entries in webrtcbin's forms: one STUN server, TURN with escaped credentials.
#include "eng/net/ice_servers.hpp"

#include <gtest/gtest.h>

namespace {

TEST(IceServers, StunAndTurnUrlsBecomeWebrtcbinUris) {
  eng::IceServer relay{{"stun:relay.example.org:3478", "turn:relay.example.org:3478?transport=tcp",
                        "turns:relay.example.org"},
                       "user name",
                       "p@ss:w/rd"};
  eng::IceServer public_stun{{"stun:stun.example.net", "stun:other.example.net:19302"}, "", ""};
  auto servers = eng::webrtc_ice_servers({relay, public_stun});
  EXPECT_EQ(servers.stun_server, "stun://relay.example.org:3478");
  ASSERT_EQ(servers.turn_servers.size(), 2u);
  EXPECT_EQ(servers.turn_servers[0],
            "turn://user%20name:p%40ss%3Aw%2Frd@relay.example.org:3478?transport=tcp");
  EXPECT_EQ(servers.turn_servers[1], "turns://user%20name:p%40ss%3Aw%2Frd@relay.example.org:5349");
  // webrtcbin takes a single STUN server: the later ones are reported as not used.
  EXPECT_EQ(servers.skipped,
            (std::vector<std::string>{"stun:stun.example.net", "stun:other.example.net:19302"}));
}

TEST(IceServers, UnknownOrBrokenUrlsAreSkipped) {
  auto servers = eng::webrtc_ice_servers(
      {{{"http://x", "stun:", "turn:a@b", "stun:host:", "nonsense", "stun:[::1]"}, "", ""}});
  EXPECT_EQ(servers.stun_server, "stun://[::1]:3478");
  EXPECT_TRUE(servers.turn_servers.empty());
  EXPECT_EQ(servers.skipped.size(), 5u);
}

}  // namespace
