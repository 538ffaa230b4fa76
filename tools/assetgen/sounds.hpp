// Synthesised sound cues and the crowd loop, written as 16-bit mono WAV files. Which cue gets
// which recipe is a column of the game's own cue table (shared/sound_cues.hpp).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "shared/sound_cues.hpp"

namespace quillmere::assetgen {

inline constexpr int SAMPLE_RATE = 44100;
// Peak level of every file: -1 dBFS.
inline constexpr float PEAK = 0.891F;

inline constexpr float CROWD_LOOP_SECONDS = 8.0F;

// Samples in -1..1, peak-normalised, at SAMPLE_RATE, `synthesis.seconds` long.
std::vector<float> synthesise(const audio::Synthesis& synthesis);
// Seamless: the sample after the last is the first.
std::vector<float> crowd_loop();

std::vector<std::uint8_t> encode_wav(std::span<const float> samples);

}  // namespace quillmere::assetgen
