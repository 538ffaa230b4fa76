// The id source of the signalling server.
#include "signal/peer_ids.hpp"

#include <chrono>

namespace quillmere::signal {

PeerIdSource::PeerIdSource(std::uint64_t base) : high_(base), random_(std::random_device{}()) {}

eng::PeerId PeerIdSource::next() { return eng::peer_id_from_halves(++high_, random_()); }

std::uint64_t start_time_id_base() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  return static_cast<std::uint64_t>(ms) << 20;
}

}  // namespace quillmere::signal
