// Playing the frame's sound requests: the eight-a-frame limit, distance attenuation and its
// cut-off, the listener, and speed draws only for sounds that play.
#include "audio/cue_playback.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "audio/sfx_library.hpp"
#include "eng/asset/assets.hpp"
#include "support/sound_runner.hpp"

namespace quillmere::audio {
namespace {

using testing::SoundRunner;

// Handles for every row without files behind them: rules never look at the clips.
SfxLibrary table_library() {
  // The server is local and gone on return, so the library's clip handles outlive it. Tests may
  // check is_valid or compare entries, but there is no server left here to look a path up in.
  const eng::AssetServer server(std::filesystem::temp_directory_path() / "quillmere_no_assets");
  return SfxLibrary{load_sound_library(SOUND_CUES, server)};
}

// The middle field says whether the position counts. A request made by at() is attenuated when
// there is a listener; one made by unplaced() keeps its base volume, and its zero position is
// filler.
SfxRequest at(SoundCue cue, glm::vec3 position) { return SfxRequest{cue, true, position}; }
SfxRequest unplaced(SoundCue cue) { return SfxRequest{cue, false, glm::vec3{0.0f}}; }

TEST(SoundLibrary, HoldsOneEntryPerTableRowInOrder) {
  const SfxLibrary library = table_library();
  ASSERT_EQ(library.entries.size(), SOUND_CUES.size());
  for (std::size_t i = 0; i < SOUND_CUES.size(); ++i) {
    EXPECT_EQ(library.entries[i].cue, SOUND_CUES[i].cue);
    EXPECT_EQ(library.entries[i].base_volume, SOUND_CUES[i].base_volume);
    EXPECT_TRUE(library.entries[i].clip.is_valid());
  }
  // Ping has to stay the last row of SOUND_CUES for this to hold; a row added after it means
  // changing this line.
  EXPECT_EQ(find_sound(library, SoundCue::Ping), &library.entries.back());
  // No row has the value 99, so the lookup must give null and callers have to check before using
  // the entry.
  EXPECT_EQ(find_sound(library, static_cast<SoundCue>(99)), nullptr);
}

struct DistanceCase {
  std::string name;
  SfxRequest request;
  std::optional<glm::vec3> listener;
  std::optional<float> volume;  // none: skipped
};

// The cases follow volume = base * ((55 - d) / 55)^2, skipped once it falls under 0.01. A shot at
// 20 m gives 0.32 * (35 / 55)^2 = 0.1296; at 45.27 m it gives 0.010015 and plays, at 45.29 m
// 0.00997 and does not. The louder bomb lasts longer: 0.0107 at 49 m.
TEST(AudibleSounds, VolumeFallsWithDistanceAndStopsAtTheCutOff) {
  const glm::vec3 origin{0.0f};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The expected products start with a float and run left to right, so 35 * 35 / 3025 is not cut
  // to zero by integer division.
  const DistanceCase cases[] = {
      {"shot at 20 m", at(SoundCue::Shot, {20.0f, 0.0f, 0.0f}), origin, 0.32f * 35 * 35 / 3025},
      {"shot at the edge of its range", at(SoundCue::Shot, {0.0f, 0.0f, 45.27f}), origin, 0.01f},
      {"shot just past it", at(SoundCue::Shot, {0.0f, 0.0f, 45.29f}), origin, std::nullopt},
      {"shot at 46 m", at(SoundCue::Shot, {0.0f, 46.0f, 0.0f}), origin, std::nullopt},
      {"bomb at 49 m", at(SoundCue::Bomb, {49.0f, 0.0f, 0.0f}), origin, 0.9f * 6 * 6 / 3025},
      {"bomb at 55 m", at(SoundCue::Bomb, {55.0f, 0.0f, 0.0f}), origin, std::nullopt},
      {"no position", unplaced(SoundCue::Shot), origin, 0.32f},
      {"no listener", at(SoundCue::Shot, {20.0f, 0.0f, 0.0f}), std::nullopt, 0.32f},
      {"position not a number", at(SoundCue::Shot, {nan, 0.0f, 0.0f}), origin, std::nullopt},
  };
  const SfxLibrary library = table_library();
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The braces build a one-element view over the case's own request, without a copy.
    const std::vector<SoundStart> sounds = audible_sounds({&c.request, 1}, library, c.listener);
    // An assert, not an expect: the volume check below indexes the first element, which must
    // exist.
    ASSERT_EQ(sounds.size(), c.volume ? 1u : 0u);
    if (c.volume) {
      EXPECT_NEAR(sounds[0].volume, *c.volume, 0.0002f);
    }
  }
}

TEST(AudibleSounds, OnlyTheFirstEightRequestsCountWhetherTheyPlayOrNot) {
  const SfxLibrary library = table_library();
  const std::vector<SfxRequest> ten_clicks(10, unplaced(SoundCue::Click));
  // Without a listener no distance applies, so the limit alone brings ten clicks down to eight.
  EXPECT_EQ(audible_sounds(ten_clicks, library, std::nullopt).size(), MAX_SOUNDS_PER_FRAME);

  // Eight requests that make no sound use up the frame: the two audible ones after them drop.
  std::vector<SfxRequest> requests(4, at(SoundCue::Shot, {60.0f, 0.0f, 0.0f}));
  // Four shots at 60 m are past the range and four cues have no table row, for two different
  // reasons to stay silent. Together they fill slots one to eight; the clicks land in nine and
  // ten.
  requests.insert(requests.end(), 4, unplaced(static_cast<SoundCue>(99)));
  requests.insert(requests.end(), 2, unplaced(SoundCue::Click));
  // The listener matters: with none, the four distant shots would play at base volume.
  EXPECT_TRUE(audible_sounds(requests, library, glm::vec3{0.0f}).empty());
}

TEST(JitteredSpeed, OneDrawPerSoundWithinSixPercent) {
  GameRng rng{0x1234567u};
  for (int i = 0; i < 1000; ++i) {
    // A copy taken before the call replays the same draw without advancing the generator under
    // test.
    GameRng expected = rng;
    // The remainder runs from 0 to 99999, so u stays below 1 and the speed peaks near 1.0599988,
    // which is why the upper bound below is strict.
    const float u = static_cast<float>(expected.next() % 100000u) / 100000.0f;
    const float speed = jittered_speed(rng);
    // Equal states show that exactly one draw was taken; a second would shift every later user of
    // the shared generator.
    EXPECT_EQ(rng.state, expected.state);
    EXPECT_FLOAT_EQ(speed, 0.94f + 0.12f * u);
    EXPECT_GE(speed, 0.94f);
    EXPECT_LT(speed, 1.06f);
  }
}

// Through the game's own sound systems and a recording mixer, in the menu (no match runs).
class PlaySoundCues : public ::testing::Test {
 protected:
  // Loading starts the crowd loop, so each test begins with one entry in started() and one voice
  // in use.
  void SetUp() override { sound.load_sounds(); }
  std::uint32_t rng_state() { return sound.runner().resource<GameRng>().state; }
  // Plays one frame; returns the one-shots the mixer was asked to start in it.
  std::vector<testing::StartedSound> frame() {
    // started() keeps growing over the whole test, so the count before the step marks where this
    // frame's sounds begin.
    const std::size_t before = sound.started().size();
    sound.runner().step();
    return {sound.started().begin() + static_cast<std::ptrdiff_t>(before), sound.started().end()};
  }
  eng::Entity spawn_champion(Controller controller, glm::vec3 position) {
    sim::Champion c;
    c.controller = controller;
    c.position = position;
    return sound.world().spawn(c);
  }

  SoundRunner sound{testing::practice_setup(modes::GameMode::PaintControl, 60.0f)};
};

TEST_F(PlaySoundCues, StartAudioLoadsEveryCueAndLoopsTheCrowdAtItsFixedVolume) {
  const SfxLibrary& library = sound.runner().resource<SfxLibrary>();
  ASSERT_EQ(library.entries.size(), SOUND_CUES.size());
  const auto& clips = sound.runner().resource<eng::Assets<eng::AudioClip>>();
  // Unlike the handles from table_library, these must lead to clips that were really loaded.
  for (const SfxEntry& e : library.entries) EXPECT_NE(clips.get(e.clip), nullptr);
  ASSERT_EQ(sound.started().size(), 1u);
  const testing::StartedSound& crowd = sound.started()[0];
  EXPECT_TRUE(crowd.looping);
  EXPECT_EQ(crowd.volume, 0.1f);
  EXPECT_EQ(crowd.speed, 1.0f);
  EXPECT_EQ(sound.world().resource<eng::AssetServer>()->path_of(crowd.clip), "audio/crowd.wav");
  for (int i = 0; i < 120; ++i) sound.runner().step();
  EXPECT_EQ(sound.started().size(), 1u) << "the loop is started once and never again";
  EXPECT_EQ(sound.world().resource<eng::AudioOutput>()->voices_in_use(), 1u);
}

TEST_F(PlaySoundCues, TenRequestsInAFramePlayEightAndEmptyTheQueue) {
  for (int i = 0; i < 10; ++i) sound.push(unplaced(SoundCue::Click));
  // Works on a copy of the state: eight draws, one per sound played, and none for the two requests
  // over the limit.
  GameRng expected{rng_state()};
  for (int i = 0; i < 8; ++i) expected.next();
  const auto started = frame();
  ASSERT_EQ(started.size(), 8u);
  for (const auto& s : started) EXPECT_EQ(s.volume, 0.4f);
  EXPECT_EQ(rng_state(), expected.state);
  EXPECT_TRUE(sound.runner().resource<SfxQueue>().requests.empty());
  EXPECT_TRUE(frame().empty()) << "the two dropped requests are not played later";
}

TEST_F(PlaySoundCues, TheLocalChampionListensAndOnlySoundsThatPlayDrawASpeed) {
  // A bot stands on the sound; the listener is the first champion the local player controls.
  spawn_champion(Controller::bot(), {20.0f, 0.0f, 0.0f});
  const eng::Entity local = spawn_champion(Controller::local(), glm::vec3{0.0f});

  GameRng expected{rng_state()};
  // Predicts both results at once: the speed the mixer should receive and, in expected, the
  // generator state left behind.
  const float speed = jittered_speed(expected);
  sound.push(at(SoundCue::Shot, {20.0f, 0.0f, 0.0f}));
  auto started = frame();
  ASSERT_EQ(started.size(), 1u);
  // 20 m from the local champion gives 0.1296. Had the bot been taken as listener, the distance
  // would be zero and the volume 0.32.
  EXPECT_NEAR(started[0].volume, 0.1296f, 0.0001f);
  EXPECT_EQ(started[0].speed, speed);
  EXPECT_EQ(rng_state(), expected.state);

  // At 46 m the volume would be 0.32 * (9 / 55)^2, about 0.0086, under the cut-off.
  sound.push(at(SoundCue::Shot, {46.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(frame().empty());
  EXPECT_EQ(rng_state(), expected.state) << "a skipped sound draws nothing";
  EXPECT_TRUE(sound.runner().resource<SfxQueue>().requests.empty());

  // The bot remains in the world but does not take over as listener, so the same 46 m shot that
  // was just skipped now plays.
  sound.world().despawn(local);
  sound.push(at(SoundCue::Shot, {46.0f, 0.0f, 0.0f}));
  started = frame();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].volume, 0.32f) << "without a listener every sound plays at base volume";
}

TEST_F(PlaySoundCues, OneShotsFreeTheirVoiceAndDespawnWhenTheyEnd) {
  sound.push(unplaced(SoundCue::Finish));  // one second long
  ASSERT_EQ(frame().size(), 1u);
  eng::World& world = sound.world();
  // One voice for the crowd loop and one for the finish sound.
  EXPECT_EQ(world.resource<eng::AudioOutput>()->voices_in_use(), 2u);
  // Ninety frames outlast the clip, so its voice and its entity must both be gone by the checks
  // below.
  for (int i = 0; i < 90; ++i) sound.runner().step();
  EXPECT_EQ(world.resource<eng::AudioOutput>()->voices_in_use(), 1u);
  EXPECT_EQ((eng::Query<const eng::AudioPlayer&>(world, {}).count()), 1u) << "only the crowd";
}

}  // namespace
}  // namespace quillmere::audio
