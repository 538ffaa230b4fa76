// Keeping the peers' matches in step: what this peer streams during a match, how a remote
// champion follows the snapshots of the peer that drives it, and how the host's clock is taken.
#pragma once

#include <cstddef>
#include <optional>
#include <tuple>

#include "modes/mode_state.hpp"
#include "net/message_checks.hpp"
#include "net/net_msg.hpp"
#include "shared/lobby.hpp"
#include "shared/peer_id.hpp"
#include "shared/peer_snapshot.hpp"
#include "sim/champion.hpp"
#include "sim/champion_snapshots.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::net {

inline constexpr float SNAPSHOT_PERIOD = 0.05f;  // s
inline constexpr float HOST_SYNC_PERIOD = 0.5f;  // s
// A remote champion keeps moving along its last velocity this long after its last snapshot.
inline constexpr float EXTRAPOLATION_HORIZON = 0.4f;  // s
// Farther than this from its target, a remote champion jumps there instead of gliding.
inline constexpr float SNAP_DISTANCE = 6.0f;  // m
// Share of the gap to the target closed per second, capped at all of it in one frame.
inline constexpr float BLEND_RATE = 12.0f;
// A host clock closer than this to ours is left alone, so jitter does not make time stutter.
inline constexpr float CLOCK_TOLERANCE = 0.1f;  // s

// What this frame of a match sends; the snapshots themselves are built by the caller when due.
struct MatchSyncSends {
  std::optional<MatchEnd> match_end;
  std::optional<Clock> clock;
  std::optional<HostState> host_state;
  bool snapshots_due = false;
};

// Counts the lobby's timers down by `dt` and says what is due this frame. The host sends its
// match end once, and its clock (with the scores and zones, in modes that have a score target)
// every 0.5 s of play; every peer sends its snapshots every 0.05 s. Nothing once the match is
// Over or after the signalling service was lost.
MatchSyncSends due_match_sync(Lobby& lobby, const sim::MatchClock& clock,
                              const modes::ModeState& mode, float dt);

// The host's scores and zones as they travel.
HostState host_state_message(const modes::ModeState& mode);

// A snapshot of the champion's driver: the drawn position is left to the smoothing.
void apply_snapshot(sim::Champion& champion, const PeerSnapshot& snapshot);

// Whether `sender` drives this champion and the snapshot is about it.
bool snapshot_is_for(const sim::Champion& champion, const PeerId& sender,
                     const PeerSnapshot& snapshot);

// The Snapshots row of the receive table: each usable snapshot goes to the remote champion of
// its slot that `sender` drives; one for a slot the sender does not drive, with a value that is
// not finite or a slot no champion has changes nothing. `champions` is a query whose second
// term is the champion (mutable). Returns how many snapshots were applied.
template <class ChampionQuery>
std::size_t receive_snapshots(ChampionQuery& champions, const PeerId& sender, const Snapshots& msg);

// The Clock row: the host's elapsed time, outside Match or on the host itself ignored. A clock
// still counting down starts play; a finished one stays finished; the elapsed time is taken
// when it differs from ours by more than 0.1 s. A time outside the match (or not a number)
// changes nothing.
void receive_clock(sim::MatchClock& clock, const Clock& msg, bool in_match, bool hosting);

// One frame of a remote champion's glide toward its extrapolated target.
void smooth_remote(sim::Champion& champion, float dt);

template <class ChampionQuery>
std::size_t receive_snapshots(ChampionQuery& champions, const PeerId& sender,
                              const Snapshots& msg) {
  Snapshots usable = msg;
  keep_usable_snapshots(usable);
  std::size_t applied = 0;
  for (const PeerSnapshot& snapshot : usable.snapshots) {
    for (auto&& item : champions) {
      sim::Champion& champion = std::get<1>(item);
      if (!snapshot_is_for(champion, sender, snapshot)) continue;
      apply_snapshot(champion, snapshot);
      ++applied;
    }
  }
  return applied;
}

}  // namespace quillmere::net
