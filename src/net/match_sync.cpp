// The in-match streaming rules and the glide of remote champions.
#include "net/match_sync.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace quillmere::net {
namespace {

bool bit_set(std::uint8_t bits, unsigned position) { return ((bits >> position) & 1u) != 0; }

float timer_flag(bool set) { return set ? 1.0f : 0.0f; }

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

HostState host_state_message(const modes::ModeState& mode) {
  HostState msg;
  msg.scores = mode.scores;
  msg.zones.reserve(mode.zones.size());
  for (const modes::Zone& zone : mode.zones) msg.zones.push_back({zone.progress, zone.owner});
  return msg;
}

// Changes only the lobby's timers and its end flag; the caller does the sending. The flag is set
// as the match end is handed out, so later frames in the Finished phase do not repeat it.
MatchSyncSends due_match_sync(Lobby& lobby, const sim::MatchClock& clock,
                              const modes::ModeState& mode, float dt) {
  MatchSyncSends sends;
  if (clock.phase == sim::MatchPhase::Over || lobby.error) return sends;
  // The host timer runs only while this peer hosts: a new host goes on from its last value.
  if (is_host(lobby)) {
    if (clock.phase == sim::MatchPhase::Finished && !lobby.end_sent) {
      lobby.end_sent = true;
      sends.match_end = MatchEnd{mode.scores};
    }
    // Counts down outside play too, so a timer that ran out during the countdown makes the first
    // frame of play send a clock.
    lobby.host_timer -= dt;
    if (clock.phase == sim::MatchPhase::Playing && lobby.host_timer <= 0.0f) {
      // Set to the full period rather than added to: a frame of 1.2 s sends one clock, not two.
      lobby.host_timer = HOST_SYNC_PERIOD;
      sends.clock = Clock{clock.elapsed};
      // Paint Control has no score target: its scores are the paint, which events carry.
      if (mode.target != 0) sends.host_state = host_state_message(mode);
    }
  }
  lobby.snapshot_timer -= dt;
  // Negated so that a NaN timer also counts as due and is set back to a number.
  if (!(lobby.snapshot_timer > 0.0f)) {
    lobby.snapshot_timer = SNAPSHOT_PERIOD;
    sends.snapshots_due = true;
  }
  return sends;
}

bool snapshot_is_for(const sim::Champion& champion, const PeerId& sender,
                     const PeerSnapshot& snapshot) {
  return champion.controller.is_remote() && champion.controller.peer == sender &&
         champion.slot == snapshot.slot;
}

// The position goes to the target, which smooth_remote then follows, and the zero age restarts the
// extrapolation. No value is checked here, so the snapshot must have passed keep_usable_snapshots
// first.
void apply_snapshot(sim::Champion& champion, const PeerSnapshot& snapshot) {
  champion.remote_target = snapshot.position;
  champion.snapshot_age = 0.0f;
  champion.velocity = snapshot.velocity;
  champion.yaw = snapshot.yaw;
  champion.pitch = snapshot.pitch;
  champion.health = snapshot.health;
  champion.step_distance = snapshot.step_distance;
  // Bit 0 is the lowest: a state of 33 has bits 0 and 5 set and reads as submerged and grounded.
  // The sender has to pack the bits in this same order.
  const std::uint8_t state = snapshot.state_bits;
  champion.submerged = bit_set(state, 0);
  champion.swimming = bit_set(state, 1);
  champion.knocked_out = bit_set(state, 2);
  champion.climbing = bit_set(state, 3);
  champion.rolling = bit_set(state, 4);
  champion.grounded = bit_set(state, 5);
  champion.firing = bit_set(state, 6);
  // Only whether each effect runs travels; a running one reads as one second left.
  const std::uint8_t effects = snapshot.effect_bits;
  champion.shield_time = timer_flag(bit_set(effects, 0));
  champion.armour = timer_flag(bit_set(effects, 1));
  champion.secondary_timer = timer_flag(bit_set(effects, 2));
  champion.active_special = bit_set(effects, 3) ? sim::HOVER_SPECIAL : sim::NO_SPECIAL;
  champion.stats.perks.flags = snapshot.perk_flags;
}

void receive_clock(sim::MatchClock& clock, const Clock& msg, bool in_match, bool hosting) {
  if (!in_match || hosting) return;
  if (clock.phase == sim::MatchPhase::Finished || clock.phase == sim::MatchPhase::Over) return;
  if (clock_fault(msg, clock.duration)) return;
  // Play starts even when the elapsed times agree within the tolerance. With ours at 30.0 s, a
  // message of 30.05 s leaves the time alone and one of 30.3 s replaces it.
  if (clock.phase == sim::MatchPhase::Countdown) clock.phase = sim::MatchPhase::Playing;
  if (std::fabs(msg.elapsed - clock.elapsed) > CLOCK_TOLERANCE) clock.elapsed = msg.elapsed;
}

// Moves the target first and then the champion toward it. At 60 frames per second the share is 12
// / 60 = 0.2, so a gap of 2 m shrinks to 1.6 m; from a frame of 1/12 s on, the share is 1 and the
// champion lands on the target.
void smooth_remote(sim::Champion& champion, float dt) {
  champion.snapshot_age += dt;
  // With a snapshot due every 0.05 s, about eight in a row must be missed before the target stands
  // still.
  if (champion.snapshot_age < EXTRAPOLATION_HORIZON) {
    const glm::vec3 ahead = champion.remote_target + champion.velocity * dt;
    // The sum can overflow even from finite parts; the target then stays where it was, since the
    // champion would snap to it.
    if (finite(ahead)) champion.remote_target = ahead;
  }
  const float gap = glm::distance(champion.position, champion.remote_target);
  // Written so that a position that is not finite (a NaN gap) snaps too.
  if (!(gap <= SNAP_DISTANCE)) {
    champion.position = champion.remote_target;
    return;
  }
  const float share = std::min(BLEND_RATE * dt, 1.0f);
  champion.position = champion.remote_target * share + champion.position * (1.0f - share);
}

}  // namespace quillmere::net
