// The room socket: a peer-to-peer link to every other member of a signalling room, with
// numbered data channels. The game polls it once a frame; the transport works in the background.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eng/net/peer_id.hpp"

namespace eng {

// Messages above 64 KiB fail in the data channel transport: callers split what is bigger.
constexpr std::size_t MAX_PACKET_BYTES = 65535;

struct ChannelConfig {
  bool ordered = true;
  // Unset: retransmitted until delivered. 0: sent once.
  std::optional<std::uint16_t> max_retransmits;
};

constexpr ChannelConfig RELIABLE_CHANNEL{true, std::nullopt};
constexpr ChannelConfig UNRELIABLE_CHANNEL{false, std::uint16_t{0}};

// One STUN or TURN server: "stun:host[:port]" or "turn:host[:port][?transport=udp|tcp]" URLs,
// with the user name and credential that TURN needs.
struct IceServer {
  std::vector<std::string> urls;
  std::string username;
  std::string credential;
};

struct RoomSocketConfig {
  // "ws://host:port/room" or "wss://..."; the room, all after the host's first slash, is sent
  // percent-encoded as one path segment.
  std::string room_url;
  std::vector<IceServer> ice_servers;
  std::vector<ChannelConfig> channels{RELIABLE_CHANNEL, UNRELIABLE_CHANNEL};
  // Gather only 127.0.0.1 candidates (tests on one machine never touch other addresses).
  bool loopback_only = false;
};

enum class PeerState : std::uint8_t { Connected, Disconnected };

struct PeerChange {
  PeerId peer{};
  PeerState state = PeerState::Connected;
};

// What happened since the last query. Once the signalling connection is lost the socket stays
// lost: every link is closed, and every later query says so again with no changes.
struct PeerChanges {
  std::vector<PeerChange> changes;
  bool signalling_lost = false;
  // With the loss: the other peers had stopped hearing this one and dropped it, so the socket
  // left the room (a frozen game that wakes up finds itself here).
  bool room_lost = false;
};

struct Packet {
  PeerId from{};
  std::vector<std::uint8_t> data;
};

enum class SendStatus : std::uint8_t {
  Sent,
  NotConnected,  // unknown peer, not yet connected, already disconnected or socket lost
  Empty,
  TooLarge,   // above MAX_PACKET_BYTES
  QueueFull,  // unreliable: dropped; reliable: the link to that peer is closed
};

std::string_view send_status_text(SendStatus status);

// Every call returns at once and never throws. A channel index the socket does not have is a
// broken invariant and stops the program.
class RoomSocket {
 public:
  virtual ~RoomSocket() = default;

  // Known once the signalling service has welcomed this peer, before any peer is reported.
  virtual std::optional<PeerId> own_id() const = 0;

  // Connected comes once, when every channel to the peer is open; disconnected at most once and
  // only after connected. A disconnected peer's queued packets are dropped.
  virtual PeerChanges peer_changes() = 0;

  // Peers reported connected and not (yet) disconnected, in id order.
  virtual std::vector<PeerId> connected_peers() const = 0;

  // Packets that arrived on `channel` from reported peers, in arrival order.
  virtual std::vector<Packet> receive(std::size_t channel) = 0;

  // Copies the packet into the link's queue.
  virtual SendStatus send(const PeerId& to, std::size_t channel,
                          std::span<const std::uint8_t> packet) = 0;

  // Leaves the room; teardown goes on in the background.
  virtual void close() = 0;
};

}  // namespace eng
