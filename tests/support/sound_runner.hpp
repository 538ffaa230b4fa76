// The headless match runner with the game's sound path: its start-up group (the cue library
// and the crowd loop), optionally the match's simulation (without local input, so scripts
// write the intents), and the sound set last, as the game registers them; the generated cue
// files; a recording mixer unless a test brings its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "app/game_systems.hpp"
#include "audio/sfx_library.hpp"
#include "eng/asset/asset_server.hpp"
#include "eng/audio/audio.hpp"
#include "shared/sound_cues.hpp"
#include "sim/champion.hpp"
#include "support/event_match_runner.hpp"
#include "support/fake_audio_backend.hpp"
#include "support/match_runner.hpp"

namespace quillmere::testing {

// build/<preset>/assets, which the build writes beside the test binaries' folder.
inline std::filesystem::path generated_assets() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
}

enum class MatchSets : std::uint8_t { ClockOnly, Simulation };

class SoundRunner {
 public:
  explicit SoundRunner(MatchSetup setup, MatchSets sets = MatchSets::ClockOnly,
                       std::unique_ptr<eng::AudioBackend> mixer = nullptr)
      : runner_(std::move(setup)) {
    eng::App& app = runner_.app();
    app.world().resource_mut_quiet<eng::AssetServer>()->set_root(generated_assets());
    if (!mixer) mixer = std::make_unique<FakeAudioBackend>(started_, eng::MAX_VOICES);
    app.insert_resource(eng::AudioOutput(std::move(mixer), eng::MAX_VOICES));
    quillmere::app::register_startup_systems(app);
    if (sets == MatchSets::Simulation) {
      quillmere::app::register_simulate_systems(app);
      add_event_consumer(runner_);
      quillmere::app::register_score_systems(app);
    }
    quillmere::app::register_sound_systems(app);
  }

  // Runs menu frames from the start-up one until every cue file and the crowd loop are stored
  // (loads finish on the I/O pool and are stored at the start of a frame).
  void load_sounds() {
    runner_.step();
    const eng::AssetServer& server = *runner_.world().resource<eng::AssetServer>();
    for (int i = 0; i < 5000 && !server.is_idle(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      runner_.step();
    }
    ASSERT_TRUE(server.is_idle());
  }

  // The cue a started sound's clip belongs to; SoundCue(255) for the crowd loop or others.
  audio::SoundCue cue_of(eng::AssetId clip) {
    for (const audio::SfxEntry& e : runner_.resource<audio::SfxLibrary>().entries) {
      if (e.clip.id == clip) return e.cue;
    }
    return static_cast<audio::SoundCue>(255);
  }
  // The cues of the one-shots started since the `from`th start.
  std::vector<audio::SoundCue> started_cues(std::size_t from = 0) {
    std::vector<audio::SoundCue> out;
    for (std::size_t i = from; i < started_->size(); ++i) {
      if (!(*started_)[i].looping) out.push_back(cue_of((*started_)[i].clip));
    }
    return out;
  }

  // Every champion holds fire toward the middle of the arena, so shots, splats and refills
  // go on all match.
  void hold_fire() {
    eng::Query<const sim::Champion&, sim::Intent&> champions(runner_.world(), {});
    for (auto [entity, champion, intent] : champions) {
      intent.fire = true;
      intent.aim = {0.0f, 1.0f, champion.position.z};
    }
  }

  void push(audio::SfxRequest request) {
    runner_.resource<audio::SfxQueue>().requests.push_back(request);
  }
  std::vector<StartedSound>& started() { return *started_; }
  MatchRunner& runner() { return runner_; }
  eng::World& world() { return runner_.world(); }

 private:
  std::shared_ptr<std::vector<StartedSound>> started_ =
      std::make_shared<std::vector<StartedSound>>();
  MatchRunner runner_;
};

}  // namespace quillmere::testing
