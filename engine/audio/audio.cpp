// Voices, the silent backend, the per-frame audio system and the plugin.
#include "eng/audio/audio.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "eng/app/schedule_label.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/asset/assets.hpp"
#include "eng/core/log.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"

namespace eng {

namespace {

// Times each voice by its clip's length at its speed.
class SilentBackend final : public AudioBackend {
 public:
  // No voice has time left at first, which counts as finished.
  explicit SilentBackend(std::size_t voices) : remaining_(voices, 0.0) {}
  bool start(std::uint32_t voice, AssetId, const AudioClip& clip, float, float speed,
             bool looping) override {
    // `speed` must not be 0, which AudioOutput::play ensures by sanitizing it. A 3 second clip at
    // speed 2 runs for 1.5 seconds. Infinity stays infinity however much advance subtracts, so a
    // loop does not run out.
    remaining_[voice] =
        looping ? std::numeric_limits<double>::infinity() : clip.duration_seconds() / speed;
    return true;
  }
  void stop(std::uint32_t voice) override { remaining_[voice] = 0.0; }
  void advance(double seconds) override {
    // Idle voices sink below 0 as well; start overwrites the value.
    for (double& r : remaining_) r -= seconds;
  }
  bool finished(std::uint32_t voice) const override { return remaining_[voice] <= 0.0; }
  const char* name() const override { return "silent"; }

 private:
  std::vector<double> remaining_;
};

}  // namespace

// NaN is tested first because comparisons with it are false, so std::max would hand it on. There
// is no upper limit.
float sanitize_volume(float volume) { return std::isnan(volume) ? 0.0f : std::max(volume, 0.0f); }

float sanitize_speed(float speed) {
  return std::isnan(speed) ? 1.0f : std::clamp(speed, 1.0f / 64.0f, 64.0f);
}

std::unique_ptr<AudioBackend> make_silent_backend(std::size_t voices) {
  return std::make_unique<SilentBackend>(voices);
}

// The length of owners_ fixes the number of voices. Its indexes go to the backend as voice
// numbers, so the backend must be made for at least as many.
AudioOutput::AudioOutput(std::unique_ptr<AudioBackend> backend, std::size_t max_voices)
    : backend_(std::move(backend)), owners_(max_voices) {
  CHECK(backend_ != nullptr, "AudioOutput needs a backend");
}

std::size_t AudioOutput::voices_in_use() const {
  return static_cast<std::size_t>(
      std::count_if(owners_.begin(), owners_.end(), [](const auto& o) { return o.has_value(); }));
}

std::optional<std::uint32_t> AudioOutput::play(Entity owner, AssetId clip_id, const AudioClip& clip,
                                               const PlaybackSettings& settings) {
  auto free =
      std::find_if(owners_.begin(), owners_.end(), [](const auto& o) { return !o.has_value(); });
  if (free == owners_.end()) return std::nullopt;
  const auto voice = static_cast<std::uint32_t>(free - owners_.begin());
  const bool looping = settings.mode == PlaybackMode::Loop;
  // The owner is recorded only after the backend accepts, so a refused start leaves the voice free
  // for the next request.
  if (!backend_->start(voice, clip_id, clip, sanitize_volume(settings.volume),
                       sanitize_speed(settings.speed), looping)) {
    return std::nullopt;
  }
  *free = owner;
  return voice;
}

// A number out of range or a voice already free is ignored, so stopping twice is harmless.
void AudioOutput::stop(std::uint32_t voice) {
  if (voice >= owners_.size() || !owners_[voice]) return;
  backend_->stop(voice);
  owners_[voice].reset();
}

// Moves the backend's clock first, then checks the held voices. PlayingSound stays on the returned
// owners, so the caller has to finish them.
std::vector<Entity> AudioOutput::reap(World& world, double seconds) {
  backend_->advance(seconds);
  std::vector<Entity> ended;
  for (std::uint32_t voice = 0; voice < owners_.size(); ++voice) {
    if (!owners_[voice]) continue;
    const Entity owner = *owners_[voice];
    const PlayingSound* playing = world.get<PlayingSound>(owner);
    // The voice number must match too: if the entity now plays on voice 3, its old voice 1 is
    // freed without reporting the entity as ended.
    const bool owned = world.is_alive(owner) && world.has<AudioPlayer>(owner) &&
                       playing != nullptr && playing->voice == voice;
    if (owned && !backend_->finished(voice)) continue;
    backend_->stop(voice);
    owners_[voice].reset();
    if (owned) ended.push_back(owner);
  }
  return ended;
}

namespace {

// After the sound of `e` ended or could not play.
void finish_playback(World& world, Entity e, PlaybackMode mode) {
  world.remove<PlayingSound>(e);
  // A Loop sound that could not play is marked finished like a Once sound, and the mark keeps
  // update_audio from trying it again.
  if (mode == PlaybackMode::Despawn)
    world.despawn(e);
  else
    world.insert(e, PlaybackFinished{});
}

struct Waiting {
  Entity entity;
  AudioPlayer player;
};

}  // namespace

// Reaping comes first, so a voice that ends in this run can serve a request in the same run.
void update_audio(World& world) {
  AudioOutput* output = world.resource_mut_quiet<AudioOutput>();
  if (output == nullptr) return;
  const Time* time = world.resource<Time>();
  // Without a Time resource no seconds pass, and the silent backend's clocks stand still.
  for (const Entity e : output->reap(world, time != nullptr ? time->real.delta : 0.0)) {
    const AudioPlayer* player = world.get<AudioPlayer>(e);
    finish_playback(world, e, player != nullptr ? player->settings.mode : PlaybackMode::Once);
  }

  // Requests are copied out before acting on them, since starting or finishing one changes
  // components or despawns the entity, which should not happen while the query is being walked.
  std::vector<Waiting> waiting;
  for (auto [e, player] :
       Query<const AudioPlayer&, Without<PlayingSound>, Without<PlaybackFinished>>(
           world, ChangeWindow{})) {
    waiting.push_back({e, player});
  }
  const Assets<AudioClip>* clips = world.resource<Assets<AudioClip>>();
  const AssetServer* server = world.resource<AssetServer>();
  for (const Waiting& w : waiting) {
    const AudioClip* clip = clips != nullptr ? clips->get(w.player.clip) : nullptr;
    if (clip == nullptr) {
      const LoadState state =
          server != nullptr ? server->load_state(w.player.clip) : LoadState::NotLoaded;
      // A loading clip leaves the entity as it is, so the next run asks again. Any other state
      // without a clip ends the request, as does a missing server.
      if (state != LoadState::Loading) finish_playback(world, w.entity, w.player.settings.mode);
      continue;
    }
    if (const auto voice = output->play(w.entity, w.player.clip.id, *clip, w.player.settings)) {
      // Takes the entity out of the waiting query and gives reap the number it compares.
      world.insert(w.entity, PlayingSound{*voice});
    } else {
      log::logger("eng::audio")->debug("all {} voices busy: sound dropped", output->max_voices());
      finish_playback(world, w.entity, w.player.settings.mode);
    }
  }
}

void AudioPlugin::build(App& app) {
  CHECK(app.world().has_resource<AssetServer>(), "AudioPlugin needs AssetPlugin first");
  init_asset<AudioClip>(app);
  std::unique_ptr<AudioBackend> backend;
  if (mode == AudioOutputMode::Device) {
    std::string error;
    backend = make_device_backend(max_voices, error);
    // Not fatal: the silent backend takes over, so sounds still end on time and their entities are
    // still marked or despawned.
    if (!backend) log::logger("eng::audio")->warn("no audio output, sounds are silent: {}", error);
  }
  if (!backend) backend = make_silent_backend(max_voices);
  // The name has to be read before the backend is moved into AudioOutput.
  log::logger("eng::audio")->info("audio output: {}", backend->name());
  app.insert_resource(AudioOutput(std::move(backend), max_voices));
  app.add_systems(Last, system<update_audio>());
}

}  // namespace eng
