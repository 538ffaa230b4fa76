// A bounds-checked RIFF WAVE reader.
#include "eng/asset/audio_clip.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

namespace {

// Turns the bytes of a wave file into a clip of interleaved 16-bit samples. decode_wav walks the
// chunks, has read_format check the sample layout, and converts through sample_at once the data is
// found. The small readers below do no bounds checks of their own, so their callers must test
// sizes first. The format has to come before the data, because the walk ends at the data chunk.
constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

std::uint32_t read_u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t read_u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool tag_is(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return std::memcmp(b.data() + at, tag, 4) == 0;
}

struct Format {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits = 0;
};

std::optional<Format> read_format(std::span<const std::uint8_t> chunk, std::string& error) {
  if (chunk.size() < 16) {
    error = "fmt chunk too short";
    return std::nullopt;
  }
  Format f{read_u16(chunk, 0), read_u16(chunk, 2), read_u32(chunk, 4), read_u16(chunk, 12),
           read_u16(chunk, 14)};
  // The extensible layout names the real encoding in the two bytes at 24. A chunk too short for
  // them keeps the tag 0xFFFE and is rejected below as unsupported.
  if (f.tag == WAVE_FORMAT_EXTENSIBLE && chunk.size() >= 26) f.tag = read_u16(chunk, 24);
  const bool pcm =
      f.tag == WAVE_FORMAT_PCM && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
  const bool flt = f.tag == WAVE_FORMAT_IEEE_FLOAT && f.bits == 32;
  if (!pcm && !flt)
    error = "unsupported sample format";
  else if (f.channels != 1 && f.channels != 2)
    error = "unsupported channel count";
  else if (f.sample_rate == 0)
    error = "sample rate 0";
  else if (f.block_align != f.channels * (f.bits / 8))
    error = "inconsistent block size";
  // Relies on `error` being empty on entry: old text in it would reject a good format.
  if (!error.empty()) return std::nullopt;
  return f;
}

std::int16_t sample_at(std::span<const std::uint8_t> d, std::size_t at, const Format& f) {
  switch (f.bits) {
    case 8:
      // 8-bit samples are unsigned around 128: 0 gives -32768, 128 gives 0 and 255 gives 32512.
      return static_cast<std::int16_t>((int{d[at]} - 128) * 256);
    case 16:
      return static_cast<std::int16_t>(read_u16(d, at));
    case 24:
      // Drops the lowest byte and keeps the upper two, which carry the sign.
      return static_cast<std::int16_t>(read_u16(d, at + 1));
    default: {
      const std::uint32_t raw = read_u32(d, at);
      if (f.tag == WAVE_FORMAT_PCM) return static_cast<std::int16_t>(raw >> 16);
      float v = 0.0f;
      std::memcpy(&v, &raw, sizeof v);
      // std::clamp passes NaN on, and lround has no usable result for it.
      if (!std::isfinite(v)) return 0;
      return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    }
  }
}

}  // namespace

WavDecodeResult decode_wav(std::span<const std::uint8_t> bytes) {
  WavDecodeResult result;
  if (bytes.size() < 12 || !tag_is(bytes, 0, "RIFF") || !tag_is(bytes, 8, "WAVE")) {
    result.error = "not a RIFF WAVE file";
    return result;
  }
  std::optional<Format> format;
  std::span<const std::uint8_t> data;
  bool has_data = false;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = read_u32(bytes, at + 4);
    const std::size_t body = at + 8;
    // Keeps subspan in range when a chunk claims more bytes than are left.
    const std::size_t available = std::min<std::size_t>(size, bytes.size() - body);
    if (tag_is(bytes, at, "fmt ")) {
      format = read_format(bytes.subspan(body, available), result.error);
      if (!format) return result;
    } else if (tag_is(bytes, at, "data")) {
      data = bytes.subspan(body, available);
      has_data = true;
      break;
    }
    if (available < size) break;
    // A 5-byte chunk at 12 has its body at 20 and the next header at 26.
    at = body + size + (size & 1u);  // chunks are padded to an even size
  }
  if (!format || !has_data) {
    result.error = format ? "no data chunk" : "no fmt chunk before the data";
    return result;
  }
  AudioClip clip;
  clip.sample_rate = format->sample_rate;
  clip.channels = format->channels;
  const std::size_t bytes_per_sample = format->bits / 8;
  // Not a division by 0, since read_format matched block_align to the channels and bits. Ten bytes
  // of 16-bit stereo give 2 frames, and the last 2 bytes are dropped.
  const std::size_t frames = data.size() / format->block_align;
  clip.samples.reserve(frames * format->channels);
  for (std::size_t i = 0; i < frames * format->channels; ++i) {
    clip.samples.push_back(sample_at(data, i * bytes_per_sample, *format));
  }
  result.clip = std::move(clip);
  return result;
}

}  // namespace eng
