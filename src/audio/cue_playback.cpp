// Sound requests to playing sounds.
#include "audio/cue_playback.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

#include "audio/local_cues.hpp"
#include "eng/audio/audio.hpp"
#include "sim/local_champion.hpp"

namespace quillmere::audio {

// The clamp keeps f from going negative, since squaring would make far sounds loud again. A base
// of 0.5 at 27.5 m gives f = 0.5 and a volume of 0.125.
float attenuated_volume(float base_volume, float distance) {
  const float f = std::clamp(1.0f - distance / HEARING_RANGE, 0.0f, 1.0f);
  return base_volume * f * f;
}

float jittered_speed(GameRng& rng) { return MIN_SPEED + SPEED_SPREAD * rng.uniform(); }

std::vector<SoundStart> audible_sounds(std::span<const SfxRequest> requests,
                                       const SfxLibrary& library,
                                       std::optional<glm::vec3> listener) {
  std::vector<SoundStart> out;
  // The count given to first() must not pass the span's size, hence the smaller of the two.
  for (const SfxRequest& request :
       requests.first(std::min(requests.size(), MAX_SOUNDS_PER_FRAME))) {
    const SfxEntry* entry = find_sound(library, request.cue);
    if (entry == nullptr) continue;
    const float distance =
        request.positioned && listener ? glm::distance(request.position, *listener) : 0.0f;
    const float volume = attenuated_volume(entry->base_volume, distance);
    // Written so that a position that is not a number is skipped too.
    if (!(volume >= FAINTEST_VOLUME)) continue;
    out.push_back({entry->clip, volume});
  }
  return out;
}

void play_sound_cues(eng::Commands commands, eng::Res<SfxLibrary> library,
                     eng::Query<const sim::Champion&> champions, eng::ResMut<SfxQueue> queue,
                     eng::ResMut<GameRng> rng) {
  // An empty queue returns before any draw from the generator.
  if (queue.read().requests.empty()) return;
  const sim::Champion* local = sim::local_champion(champions);
  std::vector<SoundStart> sounds =
      audible_sounds(queue.read().requests, *library,
                     local != nullptr ? std::optional<glm::vec3>(local->position) : std::nullopt);
  // Cleared once the sounds are worked out, so requests that were too many, unknown or too faint
  // are gone too and don't play a frame late.
  queue->requests.clear();
  for (SoundStart& sound : sounds) {
    // Drawn here and not in audible_sounds, so requests that were left out use up no random
    // numbers.
    sound.speed = jittered_speed(*rng);
    commands.spawn(
        eng::AudioPlayer{sound.clip, {eng::PlaybackMode::Despawn, sound.volume, sound.speed}});
  }
}

}  // namespace quillmere::audio
