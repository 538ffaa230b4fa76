// The contract tests' peer behaviour and the parsing of its report lines.
#include "engine/net/peer_agent.hpp"

#include <fmt/format.h>

#include <sstream>

namespace quillmere::test {

namespace {

constexpr std::size_t RELIABLE_BYTES = 32;
constexpr std::size_t UNRELIABLE_BYTES = 200;  // about a snapshot packet

std::vector<std::uint8_t> numbered(std::uint32_t number, std::size_t size) {
  std::vector<std::uint8_t> packet(size, 0xA5);
  for (std::size_t i = 0; i < 4; ++i) packet[i] = static_cast<std::uint8_t>(number >> (8 * i));
  return packet;
}

std::uint32_t number_of(const std::vector<std::uint8_t>& packet) {
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < 4 && i < packet.size(); ++i)
    number |= std::uint32_t{packet[i]} << (8 * i);
  return number;
}

}  // namespace

PeerAgent::PeerAgent(std::unique_ptr<eng::RoomSocket> socket, AgentPlan plan,
                     std::function<void(const std::string&)> emit)
    : socket_(std::move(socket)), plan_(plan), emit_(std::move(emit)) {}

bool PeerAgent::step() {
  if (lost_) return false;
  if (!id_reported_) {
    if (auto id = socket_->own_id()) {
      id_reported_ = true;
      emit_("id " + eng::peer_id_text(*id));
    }
  }
  eng::PeerChanges changes = socket_->peer_changes();
  if (changes.signalling_lost) {
    lost_ = true;
    emit_("lost");
    return false;
  }
  for (const eng::PeerChange& change : changes.changes) {
    std::string id = eng::peer_id_text(change.peer);
    if (change.state == eng::PeerState::Connected) {
      remotes_[change.peer];
      emit_("connected " + id);
    } else {
      remotes_.erase(change.peer);
      emit_("disconnected " + id);
    }
  }
  for (std::size_t channel = 0; channel < 2; ++channel) {
    for (const eng::Packet& packet : socket_->receive(channel)) {
      auto it = remotes_.find(packet.from);
      if (it == remotes_.end()) {
        emit_("fault packet from unreported peer " + eng::peer_id_text(packet.from));
        continue;
      }
      Remote& remote = it->second;
      if (channel == 0) {
        if (number_of(packet.data) != remote.got_reliable) remote.in_order = false;
        ++remote.got_reliable;
      } else {
        ++remote.got_unreliable;
      }
      remote.changed = true;
    }
  }
  for (auto& [peer, remote] : remotes_) {
    send_share(peer, remote);
    if (remote.changed) {
      remote.changed = false;
      emit_(fmt::format("received {} {} {} {}", eng::peer_id_text(peer), remote.got_reliable,
                        remote.in_order ? 1 : 0, remote.got_unreliable));
    }
  }
  return true;
}

void PeerAgent::send_share(const eng::PeerId& peer, Remote& remote) {
  for (std::uint32_t i = 0;
       i < plan_.reliable_per_step && remote.sent_reliable < plan_.reliable_count; ++i) {
    auto status = socket_->send(peer, 0, numbered(remote.sent_reliable, RELIABLE_BYTES));
    if (status != eng::SendStatus::Sent) {
      emit_(fmt::format("sendfail 0 to {}: {}", eng::peer_id_text(peer),
                        eng::send_status_text(status)));
      remote.sent_reliable = plan_.reliable_count;
      return;
    }
    ++remote.sent_reliable;
  }
  // One unreliable packet a frame, like a snapshot stream.
  if (remote.sent_unreliable < plan_.unreliable_count) {
    auto status = socket_->send(peer, 1, numbered(remote.sent_unreliable, UNRELIABLE_BYTES));
    if (status == eng::SendStatus::Sent) ++remote.sent_unreliable;
  }
}

void PeerReport::add_line(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  std::string id_text;
  words >> word;
  auto now = std::chrono::steady_clock::now();
  if (word == "lost") {
    if (!lost_at) lost_at = now;
    return;
  }
  if (word == "fault") {
    faults.push_back(line);
    return;
  }
  if (word == "sendfail") {
    send_failures.push_back(line);
    return;
  }
  words >> id_text;
  auto peer = eng::parse_peer_id(id_text);
  if (!peer) {
    faults.push_back("unreadable line: " + line);
  } else if (word == "id") {
    id = *peer;
  } else if (word == "connected" || word == "disconnected") {
    events.push_back({word == "connected" ? Kind::Connected : Kind::Disconnected, *peer, now});
  } else if (word == "received") {
    Counts counts;
    int ordered = 0;
    words >> counts.reliable >> ordered >> counts.unreliable;
    counts.in_order = ordered == 1;
    received[*peer] = counts;
  } else {
    faults.push_back("unreadable line: " + line);
  }
}

int PeerReport::count(Kind kind, const eng::PeerId& peer) const {
  int n = 0;
  for (const Event& event : events) n += event.kind == kind && event.peer == peer;
  return n;
}

std::optional<std::chrono::steady_clock::time_point> PeerReport::first(
    Kind kind, const eng::PeerId& peer) const {
  for (const Event& event : events) {
    if (event.kind == kind && event.peer == peer) return event.at;
  }
  return std::nullopt;
}

}  // namespace quillmere::test
