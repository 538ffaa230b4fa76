// Sound playback: an entity with an AudioPlayer plays its clip once or in a loop, at a linear
// volume and a speed that also scales the pitch, never positioned in space.
//
// At most `max_voices` sounds play at once. A request that finds every voice busy is dropped
// (a Despawn-mode entity is despawned, a Once-mode one marked finished): the sounds already
// playing, such as a looping ambience started first, are never cut off for a newer one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/asset/audio_clip.hpp"
#include "eng/asset/handle.hpp"
#include "eng/ecs/world.hpp"

namespace eng {

enum class PlaybackMode : std::uint8_t {
  Once,     // plays once; the entity stays, marked PlaybackFinished
  Loop,     // until the entity or its AudioPlayer goes
  Despawn,  // plays once, then the entity is despawned
};

struct PlaybackSettings {
  PlaybackMode mode = PlaybackMode::Once;
  float volume = 1.0f;  // linear gain
  float speed = 1.0f;   // playback rate; 2 is an octave up and half as long
};

// Starts playing once the clip has loaded; a clip that fails to load counts as played.
struct AudioPlayer {
  Handle<AudioClip> clip;
  PlaybackSettings settings;
};

// Set by the audio plugin while the entity's sound plays.
struct PlayingSound {
  std::uint32_t voice = 0;
};
// Set on a Once-mode entity whose sound has ended or was dropped.
struct PlaybackFinished {};

inline constexpr std::size_t MAX_VOICES = 32;

enum class AudioOutputMode : std::uint8_t {
  Device,  // OpenAL Soft mixing pulled by SDL's audio device; silent when none can be opened
  Silent,  // no device: sounds are timed but not heard
};

// Where voices are heard: OpenAL Soft's loopback mixer or nowhere.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool start(std::uint32_t voice, AssetId clip_id, const AudioClip& clip, float volume,
                     float speed, bool looping) = 0;
  virtual void stop(std::uint32_t voice) = 0;
  // Moves time on for backends that keep their own clock.
  virtual void advance(double seconds) = 0;
  virtual bool finished(std::uint32_t voice) const = 0;
  virtual const char* name() const = 0;
};

// A volume OpenAL accepts: not negative, NaN as 0.
float sanitize_volume(float volume);
// A rate OpenAL accepts: 1/64..64, NaN as 1.
float sanitize_speed(float speed);

std::unique_ptr<AudioBackend> make_silent_backend(std::size_t voices);
// Nothing, with the reason, when neither a real device nor SDL's dummy driver opens.
std::unique_ptr<AudioBackend> make_device_backend(std::size_t voices, std::string& error);

// The mixer and its voices, one per playing sound.
class AudioOutput {
 public:
  AudioOutput(std::unique_ptr<AudioBackend> backend, std::size_t max_voices);

  const char* backend_name() const { return backend_->name(); }
  std::size_t max_voices() const { return owners_.size(); }
  std::size_t voices_in_use() const;

  // A free voice for `owner`, or nothing when all are busy (the request is dropped).
  std::optional<std::uint32_t> play(Entity owner, AssetId clip_id, const AudioClip& clip,
                                    const PlaybackSettings& settings);
  void stop(std::uint32_t voice);
  // Voices whose sound ended or whose owner is gone are freed; returns the owners whose
  // sound ended on its own (alive or not).
  std::vector<Entity> reap(World& world, double seconds);

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::vector<std::optional<Entity>> owners_;
};

// Starts waiting AudioPlayers, frees ended voices, despawns finished Despawn-mode entities.
void update_audio(World& world);

class AudioPlugin final : public Plugin {
 public:
  AudioPlugin() = default;
  explicit AudioPlugin(AudioOutputMode m, std::size_t voices = MAX_VOICES)
      : mode(m), max_voices(voices) {}
  void build(App& app) override;

  AudioOutputMode mode = AudioOutputMode::Device;
  std::size_t max_voices = MAX_VOICES;
};

}  // namespace eng
