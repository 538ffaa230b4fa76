// Decoded sound: 16-bit PCM, mono or stereo, as the audio plugin plays it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;         // 1 or 2
  std::vector<std::int16_t> samples;  // interleaved

  std::size_t frames() const { return channels == 0 ? 0 : samples.size() / channels; }
  double duration_seconds() const {
    return sample_rate == 0 ? 0.0 : static_cast<double>(frames()) / sample_rate;
  }
};

struct WavDecodeResult {
  std::optional<AudioClip> clip;
  std::string error;
};

// RIFF WAVE with integer PCM (8, 16, 24, 32 bit) or 32-bit float samples, one or two channels.
// A data chunk longer than the file is cut to the whole frames present.
WavDecodeResult decode_wav(std::span<const std::uint8_t> bytes);

}  // namespace eng
