// The real mixer: OpenAL Soft mixes into SDL's disk driver while a short match plays, and the
// file SDL writes holds the crowd loop alone in the menu and the match's cues over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "eng/audio/audio.hpp"
#include "support/sound_runner.hpp"

namespace quillmere::audio {
namespace {

// The mixer's output: 48 kHz stereo 32-bit floats.
constexpr std::size_t SAMPLES_PER_SECOND = 48000 * 2;

std::vector<float> read_samples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<float> samples(std::filesystem::file_size(path) / sizeof(float));
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * sizeof(float)));
  return samples;
}

struct Level {
  float rms = 0.0f;
  float peak = 0.0f;
};

Level level(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0.0;
  Level out;
  for (std::size_t i = from; i < to; ++i) {
    sum += static_cast<double>(s[i]) * s[i];
    out.peak = std::max(out.peak, std::abs(s[i]));
  }
  out.rms =
      static_cast<float>(std::sqrt(sum / static_cast<double>(std::max<std::size_t>(to - from, 1))));
  return out;
}

// Frames at the mixer's pace: SDL pulls the mix in real time.
void paced_steps(testing::SoundRunner& sound, int frames, bool firing) {
  for (int i = 0; i < frames; ++i) {
    if (firing) sound.hold_fire();
    sound.runner().step();
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
}

TEST(Mixer, TheCrowdAndTheCuesOfAShortMatchReachTheOutput) {
  const std::filesystem::path out = std::filesystem::temp_directory_path() /
                                    ("quillmere-mix-" + std::to_string(::getpid()) + ".raw");
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  std::string error;
  std::unique_ptr<eng::AudioBackend> mixer = eng::make_device_backend(eng::MAX_VOICES, error);
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_NE(mixer, nullptr) << error;
  EXPECT_STREQ(mixer->name(), "OpenAL Soft via SDL disk");

  std::size_t menu_end = 0;
  {
    testing::SoundRunner sound(testing::practice_setup(modes::GameMode::PaintControl, 2.0f),
                               testing::MatchSets::Simulation, std::move(mixer));
    sound.load_sounds();
    paced_steps(sound, 45, false);
    menu_end = std::filesystem::file_size(out) / sizeof(float);
    sound.runner().request(AppState::Match);
    // The countdown's three beeps, "go", then shots and splats.
    paced_steps(sound, 3 * 60 + 45, true);
    EXPECT_GE(sound.runner().resource<sim::MatchClock>().elapsed, 0.5f);
  }  // closing the device ends SDL's writes

  const std::vector<float> samples = read_samples(out);
  std::filesystem::remove(out);
  ASSERT_GT(menu_end, SAMPLES_PER_SECOND / 2);
  ASSERT_GT(samples.size(), menu_end + 3 * SAMPLES_PER_SECOND);
  // The crowd alone: heard, and never louder than its 0.1 gain on a -1 dBFS file allows.
  const Level crowd = level(samples, menu_end - SAMPLES_PER_SECOND / 4, menu_end);
  const Level match = level(samples, menu_end, samples.size());
  EXPECT_GT(crowd.rms, 0.002f);
  EXPECT_LT(crowd.peak, 0.1f);
  // The beeps (0.5 gain) and the other cues rise well above the crowd.
  EXPECT_GT(match.peak, 0.2f);
  EXPECT_GT(match.rms, crowd.rms);
  RecordProperty("crowd_rms", std::to_string(crowd.rms));
  RecordProperty("crowd_peak", std::to_string(crowd.peak));
  RecordProperty("match_rms", std::to_string(match.rms));
  RecordProperty("match_peak", std::to_string(match.peak));
}

}  // namespace
}  // namespace quillmere::audio
