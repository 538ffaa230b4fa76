// Throughput of the compact binary encoding over a stream of champion-snapshot-like records.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "eng/codec/codec.hpp"
#include "eng/codec/glm_fields.hpp"

namespace {

namespace codec = eng::codec;

struct Snapshot {
  std::uint8_t slot = 0;
  glm::vec3 position{};
  glm::vec3 velocity{};
  float yaw = 0;
  float pitch = 0;
  float health = 0;
  std::uint8_t state_bits = 0;
  std::uint8_t effect_bits = 0;
  std::uint16_t perk_flags = 0;
  float footstep = 0;
  std::int32_t ink_cm = 0;
  std::optional<std::uint8_t> target;
  // The tie is the only list of members here, so a field added to the struct must be added to it
  // as well. Because s is taken as auto&, the same list gives read-only references for a const
  // record and writable ones for a record being filled.
  static constexpr auto codec_fields(auto& s) {
    return std::tie(s.slot, s.position, s.velocity, s.yaw, s.pitch, s.health, s.state_bits,
                    s.effect_bits, s.perk_flags, s.footstep, s.ink_cm, s.target);
  }
};

struct Snapshots {
  std::vector<Snapshot> items;
  static constexpr auto codec_fields(auto& s) { return std::tie(s.items); }
};

Snapshots make_stream(std::size_t count) {
  Snapshots stream;
  for (std::size_t i = 0; i < count; ++i) {
    const float f = static_cast<float>(i);
    Snapshot s;
    s.slot = static_cast<std::uint8_t>(i % 8);
    s.position = glm::vec3(f * 0.5f, 1.0f, -f);
    s.velocity = glm::vec3(0.1f, -9.8f, f * 0.01f);
    s.yaw = f * 0.001f;
    s.pitch = -0.2f;
    // Runs from 100 down to 1 and then starts again: i = 99 gives 1, i = 100 gives 100.
    s.health = 100.0f - static_cast<float>(i % 100);
    s.state_bits = static_cast<std::uint8_t>(i & 0x7F);
    s.effect_bits = static_cast<std::uint8_t>(i & 0x0F);
    // The cast keeps the low 16 bits, so the values wrap: i = 1771 gives 65527, and i = 1772 gives
    // 65564 - 65536 = 28.
    s.perk_flags = static_cast<std::uint16_t>(i * 37);
    s.footstep = 0.4f;
    // Covers both signs, from -1000 at i = 0 to 999 at i = 1999.
    s.ink_cm = static_cast<std::int32_t>(i % 2000) - 1000;
    // Only every third record has a target, 1366 of the 4096, so the stream mixes filled and empty
    // optionals.
    if (i % 3 == 0) s.target = static_cast<std::uint8_t>(i % 8);
    stream.items.push_back(s);
  }
  return stream;
}

constexpr std::size_t STREAM_LENGTH = 4096;

void BM_CodecEncodeSnapshots(benchmark::State& state) {
  const Snapshots stream = make_stream(STREAM_LENGTH);
  std::vector<std::uint8_t> buffer;
  for (auto _ : state) {
    // clear() keeps the capacity, so later passes write into storage that the first one has
    // already grown.
    buffer.clear();
    codec::encode_into(buffer, stream);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  // The buffer holds one pass's bytes, and the stream is const, so the last size stands for every
  // iteration.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(BM_CodecEncodeSnapshots);

void BM_CodecDecodeSnapshots(benchmark::State& state) {
  std::vector<std::uint8_t> buffer;
  codec::encode_into(buffer, make_stream(STREAM_LENGTH));
  Snapshots decoded;
  for (auto _ : state) {
    // A new reader for each iteration starts again at the front of the same encoded bytes.
    codec::Reader reader(buffer);
    const codec::Status status = codec::decode(reader, decoded);
    if (!status) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(decoded.items.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(buffer.size()));
}
BENCHMARK(BM_CodecDecodeSnapshots);

}  // namespace
