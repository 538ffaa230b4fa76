// The cues of the local player's own state and of the match clock, found by comparing this
// frame's values with the last frame's.
#pragma once

#include <cstdint>
#include <vector>

#include "eng/app/system_param.hpp"
#include "eng/ecs/query.hpp"
#include "shared/sfx_queue.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::audio {

// A health drop of more than this is heard as "hurt".
inline constexpr float HURT_DROP = 5.0f;
// Ink falling below this is heard as "lowink".
inline constexpr float LOW_INK = 15.0f;
// m/s: leaving the ground faster than this upwards is a jump, not a step off a ledge.
inline constexpr float JUMP_SPEED = 4.0f;

// What the last frame showed. It outlives matches: a new match compares against the last
// frame of the one before (so the first countdown second always beeps).
struct LocalCueState {
  float last_health = 0.0f;
  float last_marker = 0.0f;
  std::int32_t last_count = 0;
  bool last_swimming = false;
  bool last_grounded = false;
  sim::MatchPhase last_phase = sim::MatchPhase::Countdown;
  float last_ink = 0.0f;
};

// The countdown's whole second, rounded up; NaN gives 0 and values past the range saturate.
std::int32_t countdown_second(float countdown);

// This frame's cues in push order, updating `state`. Without a local champion its checks are
// left out and what was remembered of it stays.
std::vector<SoundCue> local_cues(LocalCueState& state, const sim::Champion* local,
                                 float marker_timer, const sim::MatchClock& clock);

// Match only: pushes the local cues, all without a position.
void play_local_cues(eng::Local<LocalCueState> state, eng::Query<const sim::Champion&> champions,
                     eng::Res<sim::MatchClock> clock, eng::Res<weapons::HitMarker> marker,
                     eng::ResMut<SfxQueue> queue);

}  // namespace quillmere::audio
