// A mixer stand-in for headless tests: it records every sound it is asked to start and ends
// each one after its clip's length at its speed, as the real mixer would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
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
      : log_(std::move(log)), remaining_(voices, 0.0) {}

  bool start(std::uint32_t voice, eng::AssetId clip_id, const eng::AudioClip& clip, float volume,
             float speed, bool looping) override {
    log_->push_back({clip_id, volume, speed, looping});
    remaining_[voice] =
        looping ? std::numeric_limits<double>::infinity() : clip.duration_seconds() / speed;
    return true;
  }
  void stop(std::uint32_t voice) override { remaining_[voice] = 0.0; }
  void advance(double seconds) override {
    for (double& r : remaining_) r -= seconds;
  }
  bool finished(std::uint32_t voice) const override { return remaining_[voice] <= 0.0; }
  const char* name() const override { return "fake"; }

 private:
  std::shared_ptr<std::vector<StartedSound>> log_;
  std::vector<double> remaining_;
};

}  // namespace quillmere::testing
