// Combat records on the wire (exact sizes, round trips, malformed input) and their replay as
// inert visuals, with unfit records dropped.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/combat_fixture.hpp"
#include "weapons/combat_record_codec.hpp"
#include "weapons/remote_combat.hpp"

namespace quillmere::testing {
namespace {

// Checks the two halves of passing a combat record on: its byte form and its replay. The wire
// cases encode a record, compare its length and first byte, then decode it and encode it again,
// while the malformed cases spoil good encodings or cut them short. The replay cases hand records
// to replay_combat_record with a CombatFixture's spawn, sound and flash sinks and read those sinks
// afterwards. An empty result from that call means the record was accepted; a value names the
// fault.
struct WireCase {
  std::string name;
  net::CombatRecord record;
  std::size_t bytes;
};

class Wire : public ::testing::TestWithParam<WireCase> {};

TEST_P(Wire, EncodesToItsSizeAndRoundTrips) {
  const WireCase& k = GetParam();
  std::vector<std::uint8_t> bytes;
  weapons::encode_combat_record(bytes, k.record);
  ASSERT_EQ(bytes.size(), k.bytes);
  EXPECT_EQ(bytes[0], k.record.index());
  eng::codec::Reader reader(bytes);
  net::CombatRecord decoded;
  ASSERT_TRUE(weapons::decode_combat_record(reader, decoded).ok());
  // Nothing left over shows that the decoder read as many bytes as the encoder wrote.
  EXPECT_EQ(reader.remaining(), 0u);
  std::vector<std::uint8_t> again;
  // Comparing a second encoding checks the encoded fields bit for bit, with no equality operator
  // needed on the records.
  weapons::encode_combat_record(again, decoded);
  EXPECT_EQ(again, bytes);
}

// Sizes add up from 1 index byte, 12 bytes per vector, 4 per float and 1 per small integer: a shot
// is 1+12+12+1+1 = 27 and a device 1+1+12+12+1+4+4 = 35.
INSTANTIATE_TEST_SUITE_P(
    Variants, Wire,
    ::testing::Values(
        WireCase{"shot", net::ShotRecord{{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, 1, 4}, 27},
        WireCase{"throw", net::ThrowRecord{{1.0f, 2.0f, 3.0f}, {0.5f, 0.0f, -9.0f}, 0, 1.6f}, 30},
        WireCase{"beam", net::BeamRecord{{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, -30.0f}, 1}, 26},
        WireCase{"device",
                 net::DeviceRecord{9, {1.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, 0, 5.0f, 24.0f}, 35}),
    [](const auto& info) { return info.param.name; });

TEST(WireDecode, RejectsUnknownVariantModelKindAndTruncation) {
  std::vector<std::uint8_t> shot;
  weapons::encode_combat_record(shot, net::ShotRecord{{}, {}, 0, 4});
  std::vector<std::uint8_t> device;
  weapons::encode_combat_record(device, net::DeviceRecord{9, {}, {}, 0, 1.0f, 1.0f});

  std::vector<std::vector<std::uint8_t>> bad;
  bad.push_back(shot);
  bad.back()[0] = 4;  // variant index
  bad.push_back(shot);
  // Byte 26 is the last of the shot's 27. The round trip above accepts model 4, so 5 is just out
  // of range.
  bad.back()[26] = 5;  // shot model
  bad.push_back(device);
  // The kind sits right after the index byte; 9 decodes and 10 does not.
  bad.back()[1] = 10;  // device kind
  bad.push_back(std::vector<std::uint8_t>(shot.begin(), shot.end() - 1));
  bad.push_back({});
  for (std::size_t i = 0; i < bad.size(); ++i) {
    eng::codec::Reader reader(bad[i]);
    net::CombatRecord decoded;
    EXPECT_FALSE(weapons::decode_combat_record(reader, decoded).ok()) << i;
  }
}

TEST(Replay, ShotCueFollowsTheModelAndProjectilesAreInert) {
  CombatFixture f;
  for (const std::uint8_t model : {std::uint8_t{0}, std::uint8_t{2}}) {
    ASSERT_FALSE(weapons::replay_combat_record(
        f.spawns, f.sfx, f.vfx,
        net::ShotRecord{{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -30.0f}, 1, model}));
  }
  ASSERT_EQ(f.sfx.requests.size(), 2u);
  EXPECT_EQ(f.sfx.requests[0].cue, audio::SoundCue::Shot);
  EXPECT_EQ(f.sfx.requests[1].cue, audio::SoundCue::Throw);
  EXPECT_EQ(f.vfx.flashes.size(), 2u);
  ASSERT_EQ(f.spawns.projectiles.size(), 2u);
  const weapons::Projectile& p = f.spawns.projectiles[0];
  EXPECT_FALSE(p.live);
  // A shot record carries a team but no slot, so the replayed projectile gets 255 in place of a
  // shooter's slot.
  EXPECT_EQ(p.slot, 255);
  EXPECT_EQ(p.damage, 0.0f);
  EXPECT_EQ(p.paint_radius, 0.0f);
  EXPECT_EQ(p.trail_timer, weapons::NO_TRAIL_SECONDS);
}

TEST(Replay, ThrowBeamAndDeviceReplayAsVisualsOnly) {
  CombatFixture f;
  ASSERT_FALSE(weapons::replay_combat_record(f.spawns, f.sfx, f.vfx,
                                             net::ThrowRecord{{}, {1.0f, 2.0f, 3.0f}, 0, 1.6f}));
  ASSERT_FALSE(weapons::replay_combat_record(f.spawns, f.sfx, f.vfx,
                                             net::BeamRecord{{}, {0.0f, 0.0f, -5.0f}, 1}));
  ASSERT_FALSE(weapons::replay_combat_record(f.spawns, f.sfx, f.vfx,
                                             net::DeviceRecord{7, {}, {}, 1, 14.0f, 18.0f}));
  ASSERT_EQ(f.spawns.projectiles.size(), 1u);
  EXPECT_EQ(f.spawns.projectiles[0].model, weapons::THROWN_MODEL);
  // For a replayed throw the damage field holds the record's last value, the fuse time, and not
  // harm to deal.
  EXPECT_FLOAT_EQ(f.spawns.projectiles[0].damage, 1.6f);
  EXPECT_EQ(f.spawns.beams.size(), 1u);
  ASSERT_EQ(f.spawns.devices.size(), 1u);
  EXPECT_FALSE(f.spawns.devices[0].live);
  EXPECT_EQ(f.spawns.devices[0].device.slot, 255);
  EXPECT_EQ(f.spawns.devices[0].device.damage, 0.0f);
  EXPECT_EQ(f.vfx.flashes.size(), 1u);  // the beam's; a throw has none
}

TEST(Replay, UnfitRecordsAreDroppedWithTheirFault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each entry spoils one field and leaves the others acceptable, so the expected fault does not
  // depend on the order of the checks.
  const std::vector<std::pair<net::CombatRecord, weapons::RecordFault>> cases{
      {net::ShotRecord{{}, {}, 2, 0}, weapons::RecordFault::BadTeam},
      {net::ShotRecord{{}, {}, 0, 7}, weapons::RecordFault::BadShotModel},
      {net::ShotRecord{{nan, 0.0f, 0.0f}, {}, 0, 0}, weapons::RecordFault::NotFinite},
      {net::ThrowRecord{{}, {}, 0, inf}, weapons::RecordFault::NotFinite},
      {net::BeamRecord{{}, {0.0f, nan, 0.0f}, 1}, weapons::RecordFault::NotFinite},
      {net::BeamRecord{{}, {}, 255}, weapons::RecordFault::BadTeam},
      {net::DeviceRecord{10, {}, {}, 0, 1.0f, 1.0f}, weapons::RecordFault::BadDeviceKind},
      {net::DeviceRecord{3, {}, {}, 0, nan, 1.0f}, weapons::RecordFault::NotFinite},
  };
  for (const auto& [record, fault] : cases) {
    // A new fixture per record keeps the emptiness checks below about this record alone.
    CombatFixture f;
    const auto got = weapons::replay_combat_record(f.spawns, f.sfx, f.vfx, record);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, fault);
    EXPECT_TRUE(f.spawns.projectiles.empty() && f.spawns.beams.empty() && f.spawns.devices.empty());
    EXPECT_TRUE(f.sfx.requests.empty());
  }
}

}  // namespace
}  // namespace quillmere::testing
