// The behaviour every peer of the room contract tests runs, on a fake or a real socket: it
// reports what it sees as text lines (so a peer in another process reports the same way), and
// sends a numbered stream to each peer on both channels once it is connected.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/net/room_socket.hpp"

namespace quillmere::test {

struct AgentPlan {
  std::uint32_t reliable_count = 10000;
  std::uint32_t unreliable_count = 100;
  std::uint32_t reliable_per_step = 1000;
};

class PeerAgent {
 public:
  PeerAgent(std::unique_ptr<eng::RoomSocket> socket, AgentPlan plan,
            std::function<void(const std::string&)> emit);

  // One frame: poll, count what came, send the next share. False once signalling is lost.
  bool step();
  eng::RoomSocket& socket() { return *socket_; }

 private:
  struct Remote {
    std::uint32_t sent_reliable = 0;
    std::uint32_t sent_unreliable = 0;
    std::uint32_t got_reliable = 0;
    std::uint32_t got_unreliable = 0;
    bool in_order = true;
    bool changed = false;
  };

  void send_share(const eng::PeerId& peer, Remote& remote);

  std::unique_ptr<eng::RoomSocket> socket_;
  AgentPlan plan_;
  std::function<void(const std::string&)> emit_;
  std::map<eng::PeerId, Remote> remotes_;
  bool id_reported_ = false;
  bool lost_ = false;
};

// What one peer reported, parsed from its lines.
struct PeerReport {
  enum class Kind { Connected, Disconnected };
  struct Event {
    Kind kind;
    eng::PeerId peer;
    std::chrono::steady_clock::time_point at;
  };
  struct Counts {
    std::uint32_t reliable = 0;
    bool in_order = true;
    std::uint32_t unreliable = 0;
  };

  std::optional<eng::PeerId> id;
  std::vector<Event> events;
  std::map<eng::PeerId, Counts> received;
  std::optional<std::chrono::steady_clock::time_point> lost_at;
  std::vector<std::string> faults;         // packets from unreported peers, unreadable lines
  std::vector<std::string> send_failures;  // legitimate once a link or the socket has gone

  void add_line(const std::string& line);
  int count(Kind kind, const eng::PeerId& peer) const;
  std::optional<std::chrono::steady_clock::time_point> first(Kind kind,
                                                             const eng::PeerId& peer) const;
};

}  // namespace quillmere::test
