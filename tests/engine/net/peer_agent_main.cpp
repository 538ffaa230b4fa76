// net_peer_agent: one room peer in a process of its own for the contract tests, on the real
// socket with loopback-only ICE. Prints its report lines on stdout; ends when signalling is lost.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "eng/net/webrtc_room_socket.hpp"
#include "engine/net/peer_agent.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: net_peer_agent ROOM_URL RELIABLE_COUNT UNRELIABLE_COUNT\n");
    return 2;
  }
  eng::RoomSocketConfig config;
  config.room_url = argv[1];
  config.loopback_only = true;
  quillmere::test::AgentPlan plan;
  plan.reliable_count = static_cast<std::uint32_t>(std::stoul(argv[2]));
  plan.unreliable_count = static_cast<std::uint32_t>(std::stoul(argv[3]));
  quillmere::test::PeerAgent agent(eng::open_webrtc_room_socket(config), plan,
                                   [](const std::string& line) {
                                     std::printf("%s\n", line.c_str());
                                     std::fflush(stdout);
                                   });
  while (agent.step()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return 0;
}
