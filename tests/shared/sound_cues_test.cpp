// The one cue table that the game plays from and the asset generator writes from.
#include "shared/sound_cues.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quillmere::audio {
namespace {

// Checks the sound cue table row by row, then a few cues against their files and volumes. Cues are
// used as indices into the table, so the first test's match between position and enum value is
// what the second test's lookup depends on.
TEST(SoundCueTable, EveryRowIsAPlayableFileWithAVolumeAndARecipe) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < SOUND_CUES.size(); ++i) {
    const SoundCueRow& row = SOUND_CUES[i];
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(static_cast<std::size_t>(row.cue), i);
    // The set's insert reports false in `second` for a name it already holds.
    EXPECT_TRUE(names.insert(row.name).second) << "two cues share a file";
    ASSERT_FALSE(row.name.empty());
    for (const char c : row.name) EXPECT_TRUE(c >= 'a' && c <= 'z') << row.name;
    EXPECT_GT(row.base_volume, 0.0f);
    EXPECT_LE(row.base_volume, 1.0f);
    EXPECT_GT(row.synthesis.seconds, 0.0f);
    EXPECT_LE(row.synthesis.seconds, 2.0f);
    // Holds in both directions: a tone needs a pitch above zero, and any other recipe must not
    // have one.
    EXPECT_EQ(row.synthesis.recipe == SoundRecipe::Tone, row.synthesis.pitch_hz > 0.0f);
  }
}

struct NamedCue {
  SoundCue cue;
  std::string_view file;
  float base_volume;
};

TEST(SoundCueTable, CuesNameTheirFilesAndVolumes) {
  const NamedCue cases[] = {
      {SoundCue::Shot, "audio/shot.wav", 0.32f},    {SoundCue::Throw, "audio/throw.wav", 0.4f},
      {SoundCue::Ko, "audio/ko.wav", 0.6f},         {SoundCue::Step, "audio/step.wav", 0.16f},
      {SoundCue::LowInk, "audio/lowink.wav", 0.4f}, {SoundCue::Ping, "audio/ping.wav", 0.45f},
  };
  for (const NamedCue& c : cases) {
    const SoundCueRow& row = SOUND_CUES[static_cast<std::size_t>(c.cue)];
    // The path is built from the bare name, so "shot" becomes "audio/shot.wav".
    EXPECT_EQ(sound_file(row), c.file);
    EXPECT_EQ(row.base_volume, c.base_volume) << c.file;
  }
  EXPECT_EQ(CROWD_LOOP_FILE, "audio/crowd.wav");
}

}  // namespace
}  // namespace quillmere::audio
