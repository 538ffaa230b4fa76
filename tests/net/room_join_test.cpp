// The room URL and the socket configuration of a join.
#include "net/room_join.hpp"

#include <gtest/gtest.h>

namespace quillmere::testing {
namespace {

// The cut takes the whole run of slashes at the end, so "//" leaves one separator and not an empty
// path part. The room goes in byte for byte: "ÉtÉ" is neither percent-encoded nor changed in case.
TEST(RoomUrl, TrailingSlashesAreCutAndTheRoomIsTakenAsGiven) {
  EXPECT_EQ(net::room_url("ws://example.org:3536", "ABCD"), "ws://example.org:3536/ABCD");
  EXPECT_EQ(net::room_url("ws://example.org:3536/", "ABCD"), "ws://example.org:3536/ABCD");
  EXPECT_EQ(net::room_url("ws://example.org:3536//", "ABCD"), "ws://example.org:3536/ABCD");
  EXPECT_EQ(net::room_url("ws://example.org", "ÉtÉ"), "ws://example.org/ÉtÉ");
}

// The position in the channel list carries the meaning: index 0 is ordered with no limit on
// retransmits, and index 1 is unordered with zero retransmits, so a message lost there is gone.
TEST(RoomSocketConfig, ReliableChannelFirstAndTheRelayReplacesThePublicServers) {
  const eng::RoomSocketConfig open = net::room_socket_config("wss://example.org", {}, "PLAY");
  ASSERT_EQ(open.channels.size(), 2u);
  EXPECT_TRUE(open.channels[0].ordered);
  EXPECT_FALSE(open.channels[0].max_retransmits.has_value());
  EXPECT_FALSE(open.channels[1].ordered);
  EXPECT_EQ(open.channels[1].max_retransmits, 0);
  ASSERT_EQ(open.ice_servers.size(), 1u);
  EXPECT_EQ(open.ice_servers[0].urls, net::PUBLIC_STUN_SERVERS);
  EXPECT_FALSE(open.loopback_only);

  const TurnRelay relay{"turn:relay.example.org:3478?transport=udp", "user", "secret"};
  const eng::RoomSocketConfig relayed = net::room_socket_config("wss://example.org", relay, "PLAY");
  ASSERT_EQ(relayed.ice_servers.size(), 1u);
  // The STUN address is made from the relay's by changing only the scheme: the host, port and
  // query stay. Both go into one server entry, which carries the user name and credential.
  EXPECT_EQ(relayed.ice_servers[0].urls,
            (std::vector<std::string>{"stun:relay.example.org:3478?transport=udp", relay.url}));
  EXPECT_EQ(relayed.ice_servers[0].username, "user");
  EXPECT_EQ(relayed.ice_servers[0].credential, "secret");
}

TEST(RoomSocketConfig, ASignallingServiceOnThisMachineKeepsThePeersOnLoopback) {
  for (const char* signal : {"ws://127.0.0.1:3536", "ws://localhost:3536/", "ws://[::1]:9"}) {
    const eng::RoomSocketConfig config = net::room_socket_config(signal, {}, "PLAY");
    EXPECT_TRUE(config.loopback_only) << signal;
    EXPECT_TRUE(config.ice_servers.empty()) << signal;
  }
  EXPECT_FALSE(net::room_socket_config("ws://127.0.0.10:3536", {}, "PLAY").loopback_only);
  EXPECT_FALSE(net::room_socket_config("ws://localhost.example.org", {}, "PLAY").loopback_only);
}

}  // namespace
}  // namespace quillmere::testing
