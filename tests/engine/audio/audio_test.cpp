// Audio: one-shots freed at their end at any speed, loops, the voice limit's drop rule,
// failed clips, the device path running on SDL's dummy driver, and ALSA's own messages kept in
// the debug log.
#include "eng/audio/audio.hpp"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"
#include "eng/asset/asset_plugin.hpp"
#include "eng/core/log.hpp"
#include "eng/core/time.hpp"

namespace {

eng::AudioClip clip_of_seconds(double seconds) {
  eng::AudioClip clip;
  clip.sample_rate = 1000;
  clip.channels = 1;
  clip.samples.assign(static_cast<std::size_t>(seconds * 1000), 100);
  return clip;
}

struct AudioApp {
  explicit AudioApp(eng::AudioOutputMode mode, std::size_t voices = eng::MAX_VOICES) {
    eng::AssetSettings assets;
    assets.root = std::filesystem::temp_directory_path() / "eng_audio_test_no_assets";
    app.add_plugins(eng::MinimalPlugins{}, eng::AssetPlugin{assets},
                    eng::AudioPlugin{mode, voices});
    app.insert_resource(eng::TimeUpdateStrategy::manual(0.125));
    clip = app.world().resource_mut<eng::Assets<eng::AudioClip>>()->add(clip_of_seconds(0.5));
  }
  eng::Entity play(eng::PlaybackMode mode, float speed = 1.0f) {
    return app.world().spawn(eng::AudioPlayer{clip, {mode, 1.0f, speed}});
  }
  // Frames until `e` is gone; -1 when it is still there after `limit`.
  int frames_until_despawned(eng::Entity e, int limit) {
    for (int i = 1; i <= limit; ++i) {
      app.update();
      if (!app.world().is_alive(e)) return i;
    }
    return -1;
  }
  const eng::AudioOutput& output() { return *app.world().resource<eng::AudioOutput>(); }

  eng::App app;
  eng::Handle<eng::AudioClip> clip;
};

TEST(SilentAudio, OneShotsEndAfterTheirLengthAtTheirSpeed) {
  struct Case {
    float speed;
    int frames;  // 0.125 s each; the sound starts at the end of the first
  };
  for (const Case c : {Case{1.0f, 5}, Case{2.0f, 3}, Case{0.5f, 9}}) {
    AudioApp audio(eng::AudioOutputMode::Silent);
    EXPECT_STREQ(audio.output().backend_name(), "silent");
    const eng::Entity e = audio.play(eng::PlaybackMode::Despawn, c.speed);
    EXPECT_EQ(audio.frames_until_despawned(e, 40), c.frames) << c.speed;
    EXPECT_EQ(audio.output().voices_in_use(), 0u);
  }
}

TEST(SilentAudio, LoopsPlayUntilTheirEntityGoesAndOnceKeepsTheEntity) {
  AudioApp audio(eng::AudioOutputMode::Silent);
  const eng::Entity loop = audio.play(eng::PlaybackMode::Loop);
  const eng::Entity once = audio.play(eng::PlaybackMode::Once);
  for (int i = 0; i < 20; ++i) audio.app.update();
  EXPECT_TRUE(audio.app.world().has<eng::PlayingSound>(loop));
  EXPECT_TRUE(audio.app.world().has<eng::PlaybackFinished>(once));
  EXPECT_FALSE(audio.app.world().has<eng::PlayingSound>(once));
  EXPECT_EQ(audio.output().voices_in_use(), 1u);
  audio.app.world().despawn(loop);
  audio.app.update();
  EXPECT_EQ(audio.output().voices_in_use(), 0u);
}

TEST(SilentAudio, RequestsBeyondTheVoiceLimitAreDroppedNotStolen) {
  AudioApp audio(eng::AudioOutputMode::Silent, 2);
  const eng::Entity ambience = audio.play(eng::PlaybackMode::Loop);
  audio.app.update();
  const eng::Entity shot = audio.play(eng::PlaybackMode::Despawn);
  const eng::Entity dropped = audio.play(eng::PlaybackMode::Despawn);
  const eng::Entity dropped_once = audio.play(eng::PlaybackMode::Once);
  audio.app.update();
  EXPECT_TRUE(audio.app.world().has<eng::PlayingSound>(ambience));
  EXPECT_TRUE(audio.app.world().has<eng::PlayingSound>(shot));
  EXPECT_FALSE(audio.app.world().is_alive(dropped));
  EXPECT_TRUE(audio.app.world().has<eng::PlaybackFinished>(dropped_once));
  EXPECT_EQ(audio.output().voices_in_use(), 2u);
  // Once the shot ends its voice is free again.
  EXPECT_GT(audio.frames_until_despawned(shot, 20), 0);
  const eng::Entity later = audio.play(eng::PlaybackMode::Despawn);
  audio.app.update();
  EXPECT_TRUE(audio.app.world().has<eng::PlayingSound>(later));
}

TEST(SilentAudio, ClipsThatFailToLoadCountAsPlayedAndBadSettingsAreTamed) {
  AudioApp audio(eng::AudioOutputMode::Silent);
  const auto missing =
      audio.app.world().resource<eng::AssetServer>()->load<eng::AudioClip>("audio/none.wav");
  const eng::Entity e =
      audio.app.world().spawn(eng::AudioPlayer{missing, {eng::PlaybackMode::Despawn}});
  // The read runs on the I/O pool and may finish before the first frame, so
  // only the outcome is checked: once the load has failed, the entity goes.
  for (int i = 0; i < 2000 && !audio.app.world().resource<eng::AssetServer>()->is_idle(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(audio.frames_until_despawned(e, 2), 0);

  EXPECT_EQ(eng::sanitize_volume(-1.0f), 0.0f);
  EXPECT_EQ(eng::sanitize_volume(NAN), 0.0f);
  EXPECT_EQ(eng::sanitize_speed(0.0f), 1.0f / 64.0f);
  EXPECT_EQ(eng::sanitize_speed(NAN), 1.0f);
  // A zero speed still ends (at the slowest rate) rather than holding a voice forever.
  const eng::Entity slow = audio.play(eng::PlaybackMode::Despawn, 0.0f);
  EXPECT_GT(audio.frames_until_despawned(slow, 400), 0);
}

TEST(DeviceAudio, StartsWithoutASoundCardAndPlaysOnTheDummyDriver) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioApp audio(eng::AudioOutputMode::Device);
  ::unsetenv("SDL_AUDIODRIVER");
  EXPECT_NE(std::string(audio.output().backend_name()).find("OpenAL Soft"), std::string::npos)
      << audio.output().backend_name();
  audio.app.world().resource_mut<eng::Assets<eng::AudioClip>>()->insert(audio.clip,
                                                                        clip_of_seconds(0.05));
  const eng::Entity e = audio.play(eng::PlaybackMode::Despawn, 2.0f);
  audio.app.update();
  EXPECT_TRUE(audio.app.world().has<eng::PlayingSound>(e));
  // The dummy driver pulls the mix in real time: the sound ends after about 25 ms.
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    audio.app.update();
    ended = !audio.app.world().is_alive(e);
  }
  EXPECT_TRUE(ended);
}

// A machine without a sound card makes ALSA print a screen of "cannot find card" lines for
// every device it probes; with the device output open, a probe of a card that does not exist
// reaches the debug log instead of stderr.
TEST(DeviceAudio, AlsasOwnMessagesGoToTheDebugLogNotStderr) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  AudioApp audio(eng::AudioOutputMode::Device);
  ::unsetenv("SDL_AUDIODRIVER");
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
  sink->set_pattern("%l %v");
  const auto log = eng::log::logger("eng::audio");
  const spdlog::level::level_enum level = log->level();
  log->set_level(spdlog::level::debug);
  log->sinks().push_back(sink);
  ::testing::internal::CaptureStderr();
  snd_pcm_t* pcm = nullptr;
  const int opened = snd_pcm_open(&pcm, "hw:CARD=no_such_card", SND_PCM_STREAM_PLAYBACK, 0);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  log->sinks().pop_back();
  log->set_level(level);
  ASSERT_LT(opened, 0);
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
  const std::vector<std::string> lines = sink->last_formatted();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("debug ALSA ") && line.find("no_such_card") != std::string::npos;
  })) << (lines.empty() ? std::string("no line") : lines.front());
}

}  // namespace
