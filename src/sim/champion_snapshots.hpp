// The streamed view of the champions this peer simulates, one snapshot each, for online play.
#pragma once

#include <tuple>
#include <vector>

#include "shared/peer_snapshot.hpp"
#include "sim/champion.hpp"

namespace quillmere::sim {

// SpecialKind of the hover special, whose running state peers show.
inline constexpr std::uint8_t HOVER_SPECIAL = 8;

net::PeerSnapshot peer_snapshot_of(const Champion& champion);

// One snapshot per Local or Bot champion in query order; Remote ones are another peer's to send.
// The champion must be the query's first term.
template <class ChampionQuery>
std::vector<net::PeerSnapshot> champion_snapshots(const ChampionQuery& champions) {
  std::vector<net::PeerSnapshot> snapshots;
  for (auto&& item : champions) {
    const Champion& champion = std::get<1>(item);
    if (!champion.controller.is_remote()) snapshots.push_back(peer_snapshot_of(champion));
  }
  return snapshots;
}

}  // namespace quillmere::sim
