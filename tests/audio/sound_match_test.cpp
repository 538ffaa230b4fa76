// A long headless match of eight champions firing at will: every frame's requests are played
// or dropped in that frame, so the sound queue never grows, and finished sounds let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "app/game_systems.hpp"
#include "audio/cue_playback.hpp"
#include "support/sound_runner.hpp"

namespace quillmere::audio {
namespace {

struct QueueProbe {
  std::size_t frames = 0;
  std::size_t pushed = 0;
  std::size_t most_in_a_frame = 0;
  std::size_t frames_over_the_limit = 0;
};

// Runs right before the queue is played: everything the frame pushed is in it.
void probe_queue(eng::Res<SfxQueue> queue, eng::ResMut<QueueProbe> probe) {
  const std::size_t n = queue->requests.size();
  probe->frames += 1;
  probe->pushed += n;
  probe->most_in_a_frame = std::max(probe->most_in_a_frame, n);
  if (n > MAX_SOUNDS_PER_FRAME) probe->frames_over_the_limit += 1;
}

TEST(SoundMatch, TheQueueIsEmptiedEveryFrameOfALongMatch) {
  testing::SoundRunner sound(testing::practice_setup(modes::GameMode::PaintControl, 90.0f),
                             testing::MatchSets::Simulation);
  sound.runner().app().insert_resource(QueueProbe{});
  sound.runner().app().add_systems(eng::Update,
                                   {eng::system<probe_queue>().before<play_sound_cues>()});
  sound.load_sounds();
  sound.runner().request(AppState::Match);

  std::size_t most_started = 0;
  std::size_t capacity = 0;
  bool over = false;
  for (int frame = 0; frame < 60 * 100 && !over; ++frame) {
    sound.hold_fire();
    const std::size_t before = sound.started().size();
    sound.runner().step();
    most_started = std::max(most_started, sound.started().size() - before);
    const SfxQueue& queue = sound.runner().resource<SfxQueue>();
    ASSERT_TRUE(queue.requests.empty()) << "frame " << frame;
    capacity = std::max(capacity, queue.requests.capacity());
    over = sound.runner().resource<sim::MatchClock>().phase == sim::MatchPhase::Over;
  }
  ASSERT_TRUE(over);

  const QueueProbe& probe = sound.runner().resource<QueueProbe>();
  EXPECT_GT(probe.frames, 60u * 90u);
  EXPECT_GT(probe.pushed, 300u);
  EXPECT_GT(probe.frames_over_the_limit, 0u) << "the limit was never put to the test";
  EXPECT_LE(most_started, MAX_SOUNDS_PER_FRAME);
  // The storage is reused: it holds at most what one busy frame pushed.
  EXPECT_LE(capacity, 2 * probe.most_in_a_frame);

  // One-shots end and despawn; the crowd loop plays on.
  sound.runner().step(150);
  EXPECT_EQ(sound.world().resource<eng::AudioOutput>()->voices_in_use(), 1u);
  EXPECT_EQ((eng::Query<const eng::AudioPlayer&>(sound.world(), {}).count()), 1u);
  RecordProperty("requests_pushed", static_cast<int>(probe.pushed));
  RecordProperty("most_requests_in_a_frame", static_cast<int>(probe.most_in_a_frame));
  RecordProperty("sounds_started", static_cast<int>(sound.started().size()));
}

}  // namespace
}  // namespace quillmere::audio
