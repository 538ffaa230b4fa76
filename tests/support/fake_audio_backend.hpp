// A mixer stand-in for headless tests: it records every sound it is asked to start and leaves
// the timing to the engine's silent backend, so each sound ends after its clip's length at its
// speed, as the real mixer would end it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "eng/audio/audio.hpp"

namespace quillmere::testing {

struct StartedSound {
  eng::AssetId clip;
  float volume = 0.0f;
  float speed = 0.0f;
  bool looping = false;
};

class FakeAudioBackend final : public eng::AudioBackend {
 public:
  FakeAudioBackend(std::shared_ptr<std::vector<StartedSound>> log, std::size_t voices)
      : log_(std::move(log)), timing_(eng::make_silent_backend(voices)) {}

  bool start(std::uint32_t voice, eng::AssetId clip_id, const eng::AudioClip& clip, float volume,
             float speed, bool looping) override {
    log_->push_back({clip_id, volume, speed, looping});
    return timing_->start(voice, clip_id, clip, volume, speed, looping);
  }
  void stop(std::uint32_t voice) override { timing_->stop(voice); }
  void advance(double seconds) override { timing_->advance(seconds); }
  bool finished(std::uint32_t voice) const override { return timing_->finished(voice); }
  const char* name() const override { return "fake"; }

 private:
  std::shared_ptr<std::vector<StartedSound>> log_;
  std::unique_ptr<eng::AudioBackend> timing_;
};

}  // namespace quillmere::testing
