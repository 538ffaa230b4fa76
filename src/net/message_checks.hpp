// What a decoded message must mean before it is applied. The decoder checks only the wire
// kinds, so a faulty peer can still send a slot of 9, a NaN score or a clock far past the match;
// these checks run where the message is applied, and a refused message changes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "eng/core/line_limiter.hpp"
#include "net/net_msg.hpp"
#include "shared/peer_id.hpp"

namespace quillmere::net {

inline constexpr std::size_t MAX_ROSTER = 8;
inline constexpr std::uint8_t ROSTER_TEAM_SIZE = 4;
// A received clock may run this far past the match length: the grace a non-host's clock keeps.
inline constexpr float CLOCK_GRACE_SECONDS = 2.0f;
inline constexpr float SNAPSHOT_MAX_HEALTH = 100.0f;

enum class MessageFault : std::uint8_t {
  RosterTooLong,   // more than eight entries
  BadSlot,         // a player index of 8 or more
  DuplicateSlot,   // two entries with one player index
  DuplicatePeer,   // two entries with one peer id
  BadTeam,         // a team other than 0 or 1
  BadTeamIndex,    // a team index of 4 or more
  BadLength,       // a match length that is not finite or not above 0
  BadScore,        // a host score that is not finite
  BadProgress,     // a zone progress that is not finite
  BadOwner,        // a zone owner other than team 0 or 1
  ClockOutOfRange  // a clock outside 0 to the match length + 2 s, or not a number
};

std::string_view message_fault_name(MessageFault fault);

// The first reason not to start a match from this roster, or none.
std::optional<MessageFault> match_start_fault(const MatchStart& msg);

// The first reason not to merge this host state, or none.
std::optional<MessageFault> host_state_fault(const HostState& msg);

// Whether the host's clock can be adopted by a match of `match_length` seconds.
std::optional<MessageFault> clock_fault(const Clock& msg, float match_length);

// The snapshot as it may be applied: none when any float is not finite; otherwise with health
// clamped to 0..100 and pitch to the aim's cap.
std::optional<PeerSnapshot> usable_snapshot(const PeerSnapshot& snapshot);

// Drops the unusable snapshots and clamps the rest, keeping their order; returns how many went.
std::size_t keep_usable_snapshots(Snapshots& msg);

// The final scores to take from a match end: each one that is not finite keeps the local score.
std::array<float, 2> match_end_scores(const MatchEnd& msg, const std::array<float, 2>& local);

// The warning for a packet (or the part of one) that is dropped: "dropping malformed reliable
// packet from {}" on the reliable channel, "dropping malformed packet from {}" on the other; one
// line a second per sender and channel.
// `now` is the poll's clock in seconds.
void log_dropped_packet(eng::log::LineLimiter& warnings, double now, Channel channel,
                        const PeerId& sender);

}  // namespace quillmere::net
