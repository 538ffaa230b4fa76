// Checks of decoded messages before they are applied.
#include "net/message_checks.hpp"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "eng/core/log.hpp"
#include "net/peer_order.hpp"
#include "sim/champion.hpp"

namespace quillmere::net {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// A value that matches no case leaves the switch and reads as "unknown".
std::string_view message_fault_name(MessageFault fault) {
  switch (fault) {
    case MessageFault::RosterTooLong:
      return "roster too long";
    case MessageFault::BadSlot:
      return "bad slot";
    case MessageFault::DuplicateSlot:
      return "duplicate slot";
    case MessageFault::DuplicatePeer:
      return "duplicate peer";
    case MessageFault::BadTeam:
      return "bad team";
    case MessageFault::BadTeamIndex:
      return "bad team index";
    case MessageFault::BadLength:
      return "bad match length";
    case MessageFault::BadScore:
      return "bad score";
    case MessageFault::BadProgress:
      return "bad zone progress";
    case MessageFault::BadOwner:
      return "bad zone owner";
    case MessageFault::ClockOutOfRange:
      return "clock out of range";
  }
  return "unknown";
}

// Returns the first fault found, so one bad entry condemns the whole message. An empty roster has
// no fault. The size is checked first, which also bounds the pairwise search below to 28
// comparisons for eight entries.
std::optional<MessageFault> match_start_fault(const MatchStart& msg) {
  if (msg.roster.size() > MAX_ROSTER) return MessageFault::RosterTooLong;
  if (!std::isfinite(msg.length) || msg.length <= 0.0f) return MessageFault::BadLength;
  std::bitset<MAX_ROSTER> slots;
  for (std::size_t i = 0; i < msg.roster.size(); ++i) {
    const RosterEntry& e = msg.roster[i];
    // Must come before the bitset is asked about this index, because test and set throw for a
    // position outside it.
    if (e.player_index >= MAX_ROSTER) return MessageFault::BadSlot;
    if (e.team > 1) return MessageFault::BadTeam;
    if (e.team_index >= ROSTER_TEAM_SIZE) return MessageFault::BadTeamIndex;
    if (slots.test(e.player_index)) return MessageFault::DuplicateSlot;
    slots.set(e.player_index);
    // Compares only with earlier entries, which still finds every pair once and never compares an
    // entry with itself.
    for (std::size_t j = 0; j < i; ++j) {
      if (msg.roster[j].peer == e.peer) return MessageFault::DuplicatePeer;
    }
  }
  return std::nullopt;
}

// Both scores must be finite, and so must each zone's progress. A zone without an owner passes; an
// owner has to be team 0 or 1.
std::optional<MessageFault> host_state_fault(const HostState& msg) {
  if (!std::isfinite(msg.scores[0]) || !std::isfinite(msg.scores[1])) {
    return MessageFault::BadScore;
  }
  for (const ZoneEntry& zone : msg.zones) {
    if (!std::isfinite(zone.progress)) return MessageFault::BadProgress;
    if (zone.owner && *zone.owner > 1) return MessageFault::BadOwner;
  }
  return std::nullopt;
}

// The upper bound is the match length plus a grace time, so a host slightly past the end is still
// accepted. Both ends are included.
std::optional<MessageFault> clock_fault(const Clock& msg, float match_length) {
  // Written so that a NaN fails.
  if (msg.elapsed >= 0.0f && msg.elapsed <= match_length + CLOCK_GRACE_SECONDS) {
    return std::nullopt;
  }
  return MessageFault::ClockOutOfRange;
}

// A value that is not finite rejects the whole snapshot, because clamping cannot repair a NaN.
// Health and pitch that are finite but out of range are pulled to the nearest limit instead, so
// the rest of the snapshot is still used.
std::optional<PeerSnapshot> usable_snapshot(const PeerSnapshot& snapshot) {
  if (!finite(snapshot.position) || !finite(snapshot.velocity) || !std::isfinite(snapshot.yaw) ||
      !std::isfinite(snapshot.pitch) || !std::isfinite(snapshot.health) ||
      !std::isfinite(snapshot.step_distance)) {
    return std::nullopt;
  }
  PeerSnapshot usable = snapshot;
  usable.health = std::clamp(usable.health, 0.0f, SNAPSHOT_MAX_HEALTH);
  usable.pitch = std::clamp(usable.pitch, -sim::MAX_PITCH, sim::MAX_PITCH);
  return usable;
}

// Compacts the list in place and keeps its order. If the second of three snapshots is unusable,
// the third moves to index 1, the list shrinks to two and the result is 1.
std::size_t keep_usable_snapshots(Snapshots& msg) {
  std::vector<PeerSnapshot>& list = msg.snapshots;
  std::size_t kept = 0;
  for (const PeerSnapshot& snapshot : list) {
    // The write index never passes the element being read, so no unread snapshot is overwritten.
    // The clamped copy is stored, not the received values.
    if (const std::optional<PeerSnapshot> usable = usable_snapshot(snapshot))
      list[kept++] = *usable;
  }
  const std::size_t dropped = list.size() - kept;
  list.resize(kept);
  return dropped;
}

// Each team is decided alone: local scores 40 and 55 with a message of NaN and 60 give 40 and 60.
std::array<float, 2> match_end_scores(const MatchEnd& msg, const std::array<float, 2>& local) {
  std::array<float, 2> scores = local;
  for (std::size_t team = 0; team < scores.size(); ++team) {
    if (std::isfinite(msg.scores[team])) scores[team] = msg.scores[team];
  }
  return scores;
}

// The key joins the peer with the kind of packet, so warnings about one peer or channel are
// limited apart from the others.
void log_dropped_packet(eng::log::LineLimiter& warnings, double now, Channel channel,
                        const PeerId& sender) {
  const auto logger = eng::log::logger("quillmere::net");
  const std::string peer = peer_text(sender);
  const auto at = eng::log::line_time(now);
  if (channel == Channel::Reliable) {
    eng::log::warn_limited_at(warnings, at, *logger, peer + "|malformed reliable",
                              "dropping malformed reliable packet from {}", peer);
  } else {
    eng::log::warn_limited_at(warnings, at, *logger, peer + "|malformed",
                              "dropping malformed packet from {}", peer);
  }
}

}  // namespace quillmere::net
