// The bookkeeping behind every room socket: link states, the change list the game takes,
// bounded inbound queues and the sticky signalling loss. Not thread-safe: the real socket
// guards it with its own lock, the fake uses it from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "eng/net/room_socket.hpp"

namespace eng {

struct InboundLimits {
  // Bytes held per channel until the game receives them; each packet counts 64 bytes extra so
  // that tiny packets are bounded too.
  std::size_t reliable_bytes = 16u << 20;
  std::size_t unreliable_bytes = 2u << 20;
};

enum class InboundResult : std::uint8_t { Queued, Dropped, ReliableOverflow };

// What a peer does when another tells it that it dropped their link: a peer that lost a
// connected link leaves the room, so that the server's departure notice tells all the others at
// once. When both ends dropped the link, only the larger id leaves. Any member can send the
// notice, so a peer leaves on it only when it can believe it: it stood still itself just now,
// or the sender is the host of its own view; otherwise only that one link closes.
enum class DropAnswer : std::uint8_t { Ignore, CloseLink, LeaveRoom };
DropAnswer answer_drop(const std::optional<PeerId>& own, const PeerId& from, bool dropped_it_too,
                       bool was_connected, bool believable);

class PeerBook {
 public:
  PeerBook(std::vector<ChannelConfig> channels, InboundLimits limits = {});

  std::size_t channel_count() const { return channels_.size(); }
  const ChannelConfig& channel(std::size_t index) const;

  void set_own_id(const PeerId& id) { own_id_ = id; }
  const std::optional<PeerId>& own_id() const { return own_id_; }

  // Transport side. A link starts pending; it is connected once every channel has opened.
  // Returns false when the peer already had a link (ids are never reused).
  bool add_link(const PeerId& peer);
  void channel_opened(const PeerId& peer, std::size_t channel);
  bool has_link(const PeerId& peer) const;
  bool is_connected(const PeerId& peer) const;
  bool is_open(const PeerId& peer, std::size_t channel) const;
  // Ends the link: a disconnect is reported when it was connected; its packets are dropped.
  void link_closed(const PeerId& peer);
  // Packets from links that are not open (or gone) are dropped.
  InboundResult push_inbound(const PeerId& peer, std::size_t channel,
                             std::vector<std::uint8_t> data);
  // Sticky: every link ends without further reports; the game sees only the loss from now on.
  void signalling_lost();
  // The loss, because the other peers dropped this one.
  void room_lost();
  bool is_lost() const { return lost_; }
  std::vector<PeerId> link_peers() const;

  // Game side.
  PeerChanges take_changes();
  std::vector<PeerId> connected_peers() const;
  std::vector<Packet> take_inbound(std::size_t channel);

 private:
  struct Link {
    std::vector<bool> open;
    bool connected = false;  // every channel open, change queued
    bool reported = false;   // the connected change was taken by the game
  };
  struct Queue {
    std::deque<Packet> packets;
    std::size_t bytes = 0;
  };

  void purge(const PeerId& peer);
  std::size_t limit(std::size_t channel) const;

  std::vector<ChannelConfig> channels_;
  InboundLimits limits_;
  std::optional<PeerId> own_id_;
  std::map<PeerId, Link> links_;
  std::vector<PeerId> retired_;
  std::vector<PeerChange> changes_;
  std::vector<Queue> inbound_;
  bool lost_ = false;
  bool room_lost_ = false;
};

}  // namespace eng
