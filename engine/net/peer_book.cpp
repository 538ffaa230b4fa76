// Link states, change reports and inbound queues shared by the real and the fake room socket.
#include "eng/net/peer_book.hpp"

#include <algorithm>
#include <utility>

#include "eng/core/check.hpp"

namespace eng {

namespace {

constexpr std::size_t PACKET_OVERHEAD = 64;

}  // namespace

std::string_view send_status_text(SendStatus status) {
  switch (status) {
    case SendStatus::Sent:
      return "sent";
    case SendStatus::NotConnected:
      return "peer not connected";
    case SendStatus::Empty:
      return "empty packet";
    case SendStatus::TooLarge:
      return "packet too large";
    case SendStatus::QueueFull:
      return "send queue full";
  }
  return "unknown";
}

DropAnswer answer_drop(const std::optional<PeerId>& own, const PeerId& from, bool dropped_it_too,
                       bool was_connected, bool believable) {
  if (dropped_it_too) return own && from < *own ? DropAnswer::LeaveRoom : DropAnswer::Ignore;
  return was_connected && believable ? DropAnswer::LeaveRoom : DropAnswer::CloseLink;
}

PeerBook::PeerBook(std::vector<ChannelConfig> channels, InboundLimits limits)
    : channels_(std::move(channels)), limits_(limits), inbound_(channels_.size()) {
  CHECK(!channels_.empty(), "a room socket needs at least one channel");
}

const ChannelConfig& PeerBook::channel(std::size_t index) const {
  CHECK(index < channels_.size(), "room socket channel index out of range");
  return channels_[index];
}

bool PeerBook::add_link(const PeerId& peer) {
  if (lost_ || links_.contains(peer)) return false;
  if (std::find(retired_.begin(), retired_.end(), peer) != retired_.end()) return false;
  links_.emplace(peer, Link{std::vector<bool>(channels_.size(), false)});
  return true;
}

void PeerBook::channel_opened(const PeerId& peer, std::size_t channel) {
  CHECK(channel < channels_.size(), "room socket channel index out of range");
  auto it = links_.find(peer);
  if (it == links_.end()) return;
  Link& link = it->second;
  link.open[channel] = true;
  if (!link.connected &&
      std::all_of(link.open.begin(), link.open.end(), [](bool b) { return b; })) {
    link.connected = true;
    changes_.push_back({peer, PeerState::Connected});
  }
}

bool PeerBook::has_link(const PeerId& peer) const { return links_.contains(peer); }

bool PeerBook::is_connected(const PeerId& peer) const {
  auto it = links_.find(peer);
  return it != links_.end() && it->second.connected;
}

bool PeerBook::is_open(const PeerId& peer, std::size_t channel) const {
  CHECK(channel < channels_.size(), "room socket channel index out of range");
  auto it = links_.find(peer);
  return it != links_.end() && it->second.open[channel];
}

void PeerBook::link_closed(const PeerId& peer) {
  auto it = links_.find(peer);
  if (it == links_.end()) return;
  if (it->second.connected) changes_.push_back({peer, PeerState::Disconnected});
  links_.erase(it);
  retired_.push_back(peer);
  purge(peer);
}

InboundResult PeerBook::push_inbound(const PeerId& peer, std::size_t channel,
                                     std::vector<std::uint8_t> data) {
  CHECK(channel < channels_.size(), "room socket channel index out of range");
  if (lost_ || !is_open(peer, channel)) return InboundResult::Dropped;
  Queue& queue = inbound_[channel];
  std::size_t cost = data.size() + PACKET_OVERHEAD;
  if (queue.bytes + cost > limit(channel)) {
    return channels_[channel].max_retransmits ? InboundResult::Dropped
                                              : InboundResult::ReliableOverflow;
  }
  queue.bytes += cost;
  queue.packets.push_back({peer, std::move(data)});
  return InboundResult::Queued;
}

void PeerBook::signalling_lost() {
  lost_ = true;
  for (const auto& [peer, link] : links_) retired_.push_back(peer);
  links_.clear();
  changes_.clear();
  for (Queue& queue : inbound_) queue = Queue{};
}

void PeerBook::room_lost() {
  signalling_lost();
  room_lost_ = true;
}

std::vector<PeerId> PeerBook::link_peers() const {
  std::vector<PeerId> peers;
  for (const auto& [peer, link] : links_) peers.push_back(peer);
  return peers;
}

PeerChanges PeerBook::take_changes() {
  if (lost_) return {{}, true, room_lost_};
  PeerChanges taken{std::exchange(changes_, {}), false};
  for (const PeerChange& change : taken.changes) {
    auto it = links_.find(change.peer);
    if (change.state == PeerState::Connected && it != links_.end()) it->second.reported = true;
  }
  return taken;
}

std::vector<PeerId> PeerBook::connected_peers() const {
  std::vector<PeerId> peers;
  for (const auto& [peer, link] : links_) {
    if (link.reported) peers.push_back(peer);
  }
  return peers;
}

std::vector<Packet> PeerBook::take_inbound(std::size_t channel) {
  CHECK(channel < channels_.size(), "room socket channel index out of range");
  Queue& queue = inbound_[channel];
  std::vector<Packet> taken;
  std::deque<Packet> held;
  std::size_t held_bytes = 0;
  for (Packet& packet : queue.packets) {
    auto it = links_.find(packet.from);
    if (it != links_.end() && it->second.reported) {
      taken.push_back(std::move(packet));
    } else {
      held_bytes += packet.data.size() + PACKET_OVERHEAD;
      held.push_back(std::move(packet));
    }
  }
  queue.packets = std::move(held);
  queue.bytes = held_bytes;
  return taken;
}

void PeerBook::purge(const PeerId& peer) {
  for (Queue& queue : inbound_) {
    std::erase_if(queue.packets, [&](const Packet& packet) {
      if (packet.from != peer) return false;
      queue.bytes -= packet.data.size() + PACKET_OVERHEAD;
      return true;
    });
  }
}

std::size_t PeerBook::limit(std::size_t channel) const {
  return channels_[channel].max_retransmits ? limits_.unreliable_bytes : limits_.reliable_bytes;
}

}  // namespace eng
