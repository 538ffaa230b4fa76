// Decodes every generated WAV file: format, length, level, quiet edges and the crowd loop seam.
#include "assetgen/sounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "shared/sound_cues.hpp"

namespace {

namespace ag = quillmere::assetgen;

// Encodes generated sounds as WAV bytes, decodes them again with a small strict reader and
// measures the samples. decode_wav walks the chunks and yields a Wav only when a suitable format
// chunk comes before the data chunk. The tests then use peak and rms on the decoded floats, so
// they judge what a player would read from the file, not the synthesiser's own output.
struct Wav {
  int rate = 0;
  std::vector<float> samples;
};

// Joins four bytes with the lowest first, whatever the host's byte order: 44 AC 00 00 in hex gives
// 44100. There is no range check, so the caller must know that four bytes remain.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Accepts only 16-bit mono PCM, the one form the game's files use.
std::optional<Wav> decode_wav(const std::vector<std::uint8_t>& b) {
  // The length test comes first so that the later reads stay inside the data. The RIFF size field
  // leaves out its own 8-byte header, hence the added 8.
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0 || u32(b, 4) + 8 != b.size()) {
    return std::nullopt;
  }
  Wav out;
  bool format_ok = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = u32(b, at + 4);
    if (at + 8 + size > b.size()) {
      return std::nullopt;
    }
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      // These fields are the format tag (1 is PCM), the channel count and the bits per sample. A
      // data chunk met before this passes is skipped like any unknown chunk.
      format_ok = u16(b, at + 8) == 1 && u16(b, at + 10) == 1 && u16(b, at + 22) == 16;
      out.rate = static_cast<int>(u32(b, at + 12));
    } else if (std::memcmp(b.data() + at, "data", 4) == 0 && format_ok) {
      for (std::size_t i = 0; i + 1 < size; i += 2) {
        // Dividing by 32768 maps -32768 to -1, while the largest sample, 32767, ends just below 1.
        out.samples.push_back(static_cast<std::int16_t>(u16(b, at + 8 + i)) / 32768.0F);
      }
      return out;
    }
    // Chunks are padded to an even length: a 5-byte body moves on by 8 + 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1U);
  }
  return std::nullopt;
}

float peak(const std::vector<float>& s) {
  float p = 0.0F;
  for (const float v : s) {
    p = std::max(p, std::abs(v));
  }
  return p;
}

// Covers from up to but not including to. The range must not be empty, since its length is the
// divisor.
float rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) {
    sum += static_cast<double>(s[i]) * s[i];
  }
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

TEST(SoundCues, EveryCueDecodesAtItsLengthPeakNormalisedWithQuietEdges) {
  for (const quillmere::audio::SoundCueRow& row : quillmere::audio::SOUND_CUES) {
    SCOPED_TRACE(row.name);
    const auto wav = decode_wav(ag::encode_wav(ag::synthesise(row.synthesis)));
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->rate, 44100);
    const float seconds = static_cast<float>(wav->samples.size()) / 44100.0F;
    EXPECT_NEAR(seconds, row.synthesis.seconds, 0.001F);
    EXPECT_NEAR(peak(wav->samples), ag::PEAK, 0.002F);
    // One loud spike in near silence could meet the peak check, so the average level is tested
    // too.
    EXPECT_GT(rms(wav->samples, 0, wav->samples.size()), 0.03F);
    // No click when a sound starts or stops.
    EXPECT_LT(std::abs(wav->samples.front()), 0.02F);
    EXPECT_LT(std::abs(wav->samples.back()), 0.02F);
  }
}

TEST(CrowdLoop, LoopsWithoutAClickAtAnEvenLevel) {
  const auto wav = decode_wav(ag::encode_wav(ag::crowd_loop()));
  ASSERT_TRUE(wav.has_value());
  const auto& s = wav->samples;
  const float seconds = static_cast<float>(s.size()) / 44100.0F;
  EXPECT_GE(seconds, 6.0F);
  EXPECT_LE(seconds, 10.0F);
  std::vector<float> steps;
  for (std::size_t i = 1; i < s.size(); ++i) {
    steps.push_back(std::abs(s[i] - s[i - 1]));
  }
  std::sort(steps.begin(), steps.end());
  // The step that about 99 in 100 neighbouring samples do not exceed. Using this instead of the
  // maximum keeps a few rare jumps from loosening the limit on the seam.
  const float typical_step = steps[steps.size() * 99 / 100];
  // When the loop repeats, the last sample is followed by the first, so that jump must be no
  // bigger than an ordinary step.
  EXPECT_LE(std::abs(s.front() - s.back()), typical_step);
  const std::size_t half_second = 22050;
  const float head = rms(s, 0, half_second);
  const float tail = rms(s, s.size() - half_second, s.size());
  const float whole = rms(s, 0, s.size());
  // Half to double the overall level is about 6 dB either way, which rules out a fade at either
  // end of the loop.
  EXPECT_GT(head, 0.5F * whole);
  EXPECT_LT(head, 2.0F * whole);
  EXPECT_GT(tail, 0.5F * whole);
  EXPECT_LT(tail, 2.0F * whole);
}

TEST(SoundCues, WavWriterRoundTripsSamples) {
  const std::vector<float> samples = {0.0F, 0.5F, -0.5F, 1.0F, -1.0F};
  const auto wav = decode_wav(ag::encode_wav(samples));
  ASSERT_TRUE(wav.has_value());
  ASSERT_EQ(wav->samples.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The tolerance is two 16-bit steps. Full scale needs it, as 1.0 can read back as 32767/32768
    // at best.
    EXPECT_NEAR(wav->samples[i], samples[i], 1.0F / 16384.0F);
  }
}

}  // namespace
