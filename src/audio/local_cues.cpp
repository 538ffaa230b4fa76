// The local player's own cues.
#include "audio/local_cues.hpp"

#include <cmath>
#include <limits>

#include "sim/local_champion.hpp"

namespace quillmere::audio {

// The limits are tested before the cast because converting a float outside the integer's range is
// undefined. 2.1 gives 3 and 2.0 gives 2.
std::int32_t countdown_second(float countdown) {
  if (std::isnan(countdown)) return 0;
  const float up = std::ceil(countdown);
  // 2^31 is the first float past the range; the lower end, -2^31, is a float itself.
  if (up >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (up <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(up);
}

namespace {

// Each test compares with the last frame, so the remembered values are overwritten only after all
// the tests.
void champion_cues(LocalCueState& state, const sim::Champion& local, std::vector<SoundCue>& out) {
  if (local.swimming != state.last_swimming) {
    out.push_back(local.swimming ? SoundCue::Dive : SoundCue::Surface);
  }
  if (state.last_grounded && !local.grounded && local.velocity.y > JUMP_SPEED) {
    out.push_back(SoundCue::Jump);
  }
  // A single frame's drop counts: 100 to 95 is silent, 100 to 94 is heard, and a slow drain of 3 a
  // frame never is.
  if (local.health < state.last_health - HURT_DROP) out.push_back(SoundCue::Hurt);
  // Heard once on the way down; ink must be back at LOW_INK or more before it can sound again.
  if (state.last_ink >= LOW_INK && local.ink < LOW_INK) out.push_back(SoundCue::LowInk);
  state.last_ink = local.ink;
  state.last_swimming = local.swimming;
  state.last_grounded = local.grounded;
  state.last_health = local.health;
}

}  // namespace

std::vector<SoundCue> local_cues(LocalCueState& state, const sim::Champion* local,
                                 float marker_timer, const sim::MatchClock& clock) {
  std::vector<SoundCue> out;
  if (local != nullptr) champion_cues(state, *local, out);
  // Only a rise counts, so a timer raised again before it runs out gives another hit, and a
  // falling one is silent.
  if (marker_timer > state.last_marker) out.push_back(SoundCue::Hit);
  state.last_marker = marker_timer;
  const std::int32_t count = countdown_second(clock.countdown);
  // 2.1 and 2.05 both count as 3 and stay silent; reaching 2.0 changes the count and beeps.
  if (clock.phase == sim::MatchPhase::Countdown && count != state.last_count) {
    out.push_back(SoundCue::Beep);
  }
  state.last_count = count;
  if (clock.phase != state.last_phase) {
    if (clock.phase == sim::MatchPhase::Playing) out.push_back(SoundCue::Go);
    if (clock.phase == sim::MatchPhase::Finished) out.push_back(SoundCue::Finish);
  }
  state.last_phase = clock.phase;
  return out;
}

void play_local_cues(eng::Local<LocalCueState> state, eng::Query<const sim::Champion&> champions,
                     eng::Res<sim::MatchClock> clock, eng::Res<weapons::HitMarker> marker,
                     eng::ResMut<SfxQueue> queue) {
  // Runs before the empty check because it also updates the state that the next frame compares
  // with.
  const std::vector<SoundCue> cues =
      local_cues(*state, sim::local_champion(champions), marker->timer, *clock);
  if (cues.empty()) return;
  // The false marks the request as having no position, so the zero vector isn't used and the cue
  // plays at its full base volume.
  for (const SoundCue cue : cues)
    queue->requests.push_back(SfxRequest{cue, false, glm::vec3{0.0f}});
}

}  // namespace quillmere::audio
