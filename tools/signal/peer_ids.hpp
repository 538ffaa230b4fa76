// Peer ids in join order: the high half counts up from the server's start time (or a fixed
// base for tests), the low half is random, so an earlier joiner always has the smaller id.
#pragma once

#include <cstdint>
#include <random>

#include "eng/net/peer_id.hpp"

namespace quillmere::signal {

class PeerIdSource {
 public:
  // `base`: the high half of the first id minus one.
  explicit PeerIdSource(std::uint64_t base);
  eng::PeerId next();

 private:
  std::uint64_t high_;
  std::mt19937_64 random_;
};

// Start time in milliseconds shifted left by 20 bits: a million joins fit before the count
// reaches what a start one millisecond later would begin with.
std::uint64_t start_time_id_base();

}  // namespace quillmere::signal
