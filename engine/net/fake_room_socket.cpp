// The fake hub: rooms of peer books linked directly, packets copied straight across.
#include "eng/net/fake_room_socket.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "eng/net/peer_book.hpp"
#include "eng/net/room_url.hpp"

namespace eng {

namespace {

constexpr std::size_t MAX_ROOM_PEERS = 16;

// A packet on its way, and the receives it still waits.
struct DelayedPacket {
  PeerId from;
  std::size_t channel = 0;
  std::vector<std::uint8_t> data;
  int polls = 0;
};

struct FakeMember {
  explicit FakeMember(std::vector<ChannelConfig> channels) : book(std::move(channels)) {}
  PeerBook book;
  std::string room;
  bool changes_held = false;
  std::vector<DelayedPacket> delayed;
};

}  // namespace

struct FakeHubState {
  std::uint64_t next_high = 1;
  bool down = false;
  std::map<std::size_t, int> delays;
  std::map<std::string, std::vector<std::shared_ptr<FakeMember>>> rooms;

  std::shared_ptr<FakeMember> find(const std::string& room, const PeerId& id) {
    auto it = rooms.find(room);
    if (it == rooms.end()) return nullptr;
    for (const auto& member : it->second) {
      if (member->book.own_id() == id) return member;
    }
    return nullptr;
  }

  // Takes `id` out of its room; the others see its links end.
  void remove(const std::string& room, const PeerId& id) {
    auto it = rooms.find(room);
    if (it == rooms.end()) return;
    std::erase_if(it->second, [&](const auto& member) { return member->book.own_id() == id; });
    for (const auto& member : it->second) member->book.link_closed(id);
  }
};

namespace {

// Into the receiver's inbound queue; false when it overflows, and then the receiver drops the
// link (and the caller the sender's end), as the real socket closes the data channels on
// overflow.
bool deliver(const std::shared_ptr<FakeMember>& receiver, const PeerId& from, std::size_t channel,
             std::vector<std::uint8_t> data) {
  if (receiver->book.push_inbound(from, channel, std::move(data)) !=
      InboundResult::ReliableOverflow) {
    return true;
  }
  receiver->book.link_closed(from);
  return false;
}

class FakeRoomSocket final : public RoomSocket {
 public:
  FakeRoomSocket(std::shared_ptr<FakeHubState> hub, std::shared_ptr<FakeMember> member)
      : hub_(std::move(hub)), member_(std::move(member)) {}
  ~FakeRoomSocket() override { FakeRoomSocket::close(); }

  std::optional<PeerId> own_id() const override { return member_->book.own_id(); }
  PeerChanges peer_changes() override {
    if (member_->changes_held) return {};
    return member_->book.take_changes();
  }
  std::vector<PeerId> connected_peers() const override { return member_->book.connected_peers(); }
  std::vector<Packet> receive(std::size_t channel) override {
    std::vector<DelayedPacket>& delayed = member_->delayed;
    for (DelayedPacket& packet : delayed) {
      if (packet.channel != channel || --packet.polls > 0) continue;
      if (deliver(member_, packet.from, channel, std::move(packet.data))) continue;
      if (auto sender = hub_->find(member_->room, packet.from))
        sender->book.link_closed(*member_->book.own_id());
    }
    std::erase_if(delayed,
                  [&](const DelayedPacket& p) { return p.channel == channel && p.polls <= 0; });
    return member_->book.take_inbound(channel);
  }

  SendStatus send(const PeerId& to, std::size_t channel,
                  std::span<const std::uint8_t> packet) override {
    PeerBook& book = member_->book;
    book.channel(channel);
    if (packet.empty()) return SendStatus::Empty;
    if (packet.size() > MAX_PACKET_BYTES) return SendStatus::TooLarge;
    if (!book.is_open(to, channel) || !book.own_id()) return SendStatus::NotConnected;
    auto receiver = hub_->find(member_->room, to);
    if (!receiver) return SendStatus::NotConnected;
    std::vector<std::uint8_t> data(packet.begin(), packet.end());
    const auto delay = hub_->delays.find(channel);
    if (delay != hub_->delays.end() && delay->second > 0) {
      receiver->delayed.push_back({*book.own_id(), channel, std::move(data), delay->second});
      return SendStatus::Sent;
    }
    if (deliver(receiver, *book.own_id(), channel, std::move(data))) return SendStatus::Sent;
    book.link_closed(to);
    return SendStatus::QueueFull;
  }

  void close() override {
    if (closed_) return;
    closed_ = true;
    if (auto id = member_->book.own_id()) hub_->remove(member_->room, *id);
    member_->book.signalling_lost();
  }

 private:
  std::shared_ptr<FakeHubState> hub_;
  std::shared_ptr<FakeMember> member_;
  bool closed_ = false;
};

}  // namespace

FakeRoomHub::FakeRoomHub(std::uint64_t id_base) : state_(std::make_shared<FakeHubState>()) {
  state_->next_high = id_base;
}

FakeRoomHub::~FakeRoomHub() = default;

std::unique_ptr<RoomSocket> FakeRoomHub::open(RoomSocketConfig config) {
  auto member = std::make_shared<FakeMember>(config.channels);
  auto url = websocket_handshake_url(config.room_url);
  auto& room = state_->rooms[url.value_or("")];
  if (!url || state_->down || room.size() >= MAX_ROOM_PEERS) {
    member->book.signalling_lost();
    return std::make_unique<FakeRoomSocket>(state_, member);
  }
  member->room = *url;
  std::uint64_t high = ++state_->next_high;
  PeerId id = peer_id_from_halves(high, high * 0x9E3779B97F4A7C15ull);
  member->book.set_own_id(id);
  for (const auto& other : room) {
    PeerId other_id = *other->book.own_id();
    other->book.add_link(id);
    member->book.add_link(other_id);
    for (std::size_t channel = 0; channel < member->book.channel_count(); ++channel) {
      other->book.channel_opened(id, channel);
      member->book.channel_opened(other_id, channel);
    }
  }
  room.push_back(member);
  return std::make_unique<FakeRoomSocket>(state_, member);
}

void FakeRoomHub::kill(const PeerId& peer) {
  // A dead process reports nothing more.
  leave(peer, [](PeerBook& book) { book.signalling_lost(); });
}

void FakeRoomHub::drop(const PeerId& peer) {
  leave(peer, [](PeerBook& book) { book.room_lost(); });
}

void FakeRoomHub::leave(const PeerId& peer, void (*end)(PeerBook&)) {
  for (auto& [room, members] : state_->rooms) {
    auto it = std::find_if(members.begin(), members.end(),
                           [&](const auto& member) { return member->book.own_id() == peer; });
    if (it == members.end()) continue;
    auto member = *it;
    state_->remove(room, peer);
    end(member->book);
    return;
  }
}

void FakeRoomHub::hold_changes(const PeerId& observer, bool held) {
  for (auto& [room, members] : state_->rooms) {
    for (const auto& member : members) {
      if (member->book.own_id() == observer) member->changes_held = held;
    }
  }
}

void FakeRoomHub::delay(std::size_t channel, int polls) { state_->delays[channel] = polls; }

void FakeRoomHub::shut_down() {
  state_->down = true;
  for (auto& [room, members] : state_->rooms) {
    for (const auto& member : members) member->book.signalling_lost();
    members.clear();
  }
}

}  // namespace eng
