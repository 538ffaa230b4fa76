// Turning the frame's sound requests into playing sounds: at most eight a frame, quieter with
// the distance from the local champion, each at a slightly jittered speed.
#pragma once

#include <cstddef>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "audio/sfx_library.hpp"
#include "eng/app/system_param.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "shared/game_rng.hpp"
#include "shared/sfx_queue.hpp"
#include "sim/champion.hpp"

namespace quillmere::audio {

// Requests past this many in one frame are dropped, whether the first ones play or not.
inline constexpr std::size_t MAX_SOUNDS_PER_FRAME = 8;
// Metres: the volume falls with the square of (1 - d / range) and is 0 beyond it.
inline constexpr float HEARING_RANGE = 55.0f;
// Fainter sounds are not started.
inline constexpr float FAINTEST_VOLUME = 0.01f;
inline constexpr float MIN_SPEED = 0.94f;
inline constexpr float SPEED_SPREAD = 0.12f;

// base x f x f with f = clamp(1 - distance / HEARING_RANGE, 0, 1).
float attenuated_volume(float base_volume, float distance);

// One draw from the generator: 0.94 <= speed < 1.06.
float jittered_speed(GameRng& rng);

struct SoundStart {
  eng::Handle<eng::AudioClip> clip;
  float volume = 0.0f;
  // Set by jittered_speed once the sound is known to play.
  float speed = 1.0f;
};

// The sounds the first MAX_SOUNDS_PER_FRAME requests make, in request order: cues without a
// library entry and sounds below FAINTEST_VOLUME are left out. The listener is the local
// champion's feet; without one, or for a request without a position, the distance is 0.
std::vector<SoundStart> audible_sounds(std::span<const SfxRequest> requests,
                                       const SfxLibrary& library,
                                       std::optional<glm::vec3> listener);

// Every state: plays and empties the queue. Draws from GameRng once per sound that plays, so
// it must keep its place in the frame for a seeded match to replay.
void play_sound_cues(eng::Commands commands, eng::Res<SfxLibrary> library,
                     eng::Query<const sim::Champion&> champions, eng::ResMut<SfxQueue> queue,
                     eng::ResMut<GameRng> rng);

}  // namespace quillmere::audio
