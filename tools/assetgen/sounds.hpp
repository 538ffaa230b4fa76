// Synthesised sound cues and the crowd loop, written as 16-bit mono WAV files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quillmere::assetgen {

inline constexpr int SAMPLE_RATE = 44100;
// Peak level of every file: -1 dBFS.
inline constexpr float PEAK = 0.891F;

// "audio/{name}.wav" for each cue, in cue id order.
inline constexpr std::array<std::string_view, 21> SOUND_CUES{
    "shot",   "beam",  "roll", "splat", "bomb",    "throw", "hit",
    "hurt",   "ko",    "jump", "dive",  "surface", "beep",  "go",
    "finish", "click", "step", "land",  "lowink",  "cheer", "ping"};

inline constexpr float CROWD_LOOP_SECONDS = 8.0F;

// Samples in -1..1, peak-normalised, at SAMPLE_RATE.
std::vector<float> synth_cue(std::size_t id);
// Seamless: the sample after the last is the first.
std::vector<float> crowd_loop();

std::vector<std::uint8_t> encode_wav(std::span<const float> samples);

}  // namespace quillmere::assetgen
