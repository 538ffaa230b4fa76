// Snapshots cover exactly the champions this peer simulates, with their state and effect bits.
#include "sim/champion_snapshots.hpp"

#include <gtest/gtest.h>

#include "eng/ecs/query.hpp"
#include "eng/ecs/world.hpp"

namespace quillmere::sim {
namespace {

// Checks which champions get a snapshot and what it holds. Eight champions are spawned with local,
// bot or remote controllers, and only the local one and the two bots may come back, in spawn
// order. The later test packs one champion at a time and compares its flag bytes and copied
// fields.
TEST(ChampionSnapshots, OnlyTheLocalAndBotChampionsOfThisPeer) {
  eng::World world;
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    Champion champion;
    champion.slot = slot;
    PeerId peer;
    peer.bytes[15] = slot;
    champion.controller = slot == 2                ? Controller::local()
                          : slot == 5 || slot == 6 ? Controller::bot()
                                                   : Controller::remote(peer);
    world.spawn(champion);
  }
  const auto snapshots = champion_snapshots(eng::Query<const Champion&>(world, {}));
  ASSERT_EQ(snapshots.size(), 3u);
  EXPECT_EQ(snapshots[0].slot, 2);
  EXPECT_EQ(snapshots[1].slot, 5);
  EXPECT_EQ(snapshots[2].slot, 6);
}

struct BitCase {
  const char* name;
  void (*set)(Champion&);
  std::uint8_t state_bits;
  std::uint8_t effect_bits;
};

TEST(PeerSnapshotOf, StateAndEffectBits) {
  // A fresh champion is grounded: bit 5.
  const BitCase cases[] = {
      {"fresh", [](Champion&) {}, 0x20, 0},
      {"submerged", [](Champion& c) { c.submerged = true; }, 0x21, 0},
      {"swimming", [](Champion& c) { c.swimming = true; }, 0x22, 0},
      {"knocked out", [](Champion& c) { c.knocked_out = true; }, 0x24, 0},
      {"climbing", [](Champion& c) { c.climbing = true; }, 0x28, 0},
      {"rolling", [](Champion& c) { c.rolling = true; }, 0x30, 0},
      {"airborne firing",
       [](Champion& c) {
         // Clearing this drops 0x20, which leaves the firing bit 0x40 alone.
         c.grounded = false;
         c.firing = true;
       },
       0x40, 0},
      {"shield", [](Champion& c) { c.shield_time = 0.1f; }, 0x20, 0x01},
      {"armour", [](Champion& c) { c.armour = 5.0f; }, 0x20, 0x02},
      {"pistol", [](Champion& c) { c.secondary_timer = 0.5f; }, 0x20, 0x04},
      {"hover", [](Champion& c) { c.active_special = 8; }, 0x20, 0x08},
      {"other special", [](Champion& c) { c.active_special = 7; }, 0x20, 0},
  };
  for (const BitCase& c : cases) {
    // A new champion for each row keeps one row's flags out of the next.
    Champion champion;
    c.set(champion);
    const net::PeerSnapshot snapshot = peer_snapshot_of(champion);
    EXPECT_EQ(snapshot.state_bits, c.state_bits) << c.name;
    EXPECT_EQ(snapshot.effect_bits, c.effect_bits) << c.name;
  }
  Champion moving;
  moving.position = {1.0f, 2.0f, 3.0f};
  moving.velocity = {4.0f, 5.0f, 6.0f};
  moving.yaw = 0.5f;
  moving.pitch = -0.25f;
  moving.health = 42.0f;
  moving.step_distance = 7.5f;
  // All sixteen bits are set, so a copy through a narrower type would lose some and fail the
  // comparison.
  moving.stats.perks.flags = 0xFFFF;
  const net::PeerSnapshot snapshot = peer_snapshot_of(moving);
  EXPECT_EQ(snapshot.position, moving.position);
  EXPECT_EQ(snapshot.velocity, moving.velocity);
  EXPECT_EQ(snapshot.yaw, 0.5f);
  EXPECT_EQ(snapshot.pitch, -0.25f);
  EXPECT_EQ(snapshot.health, 42.0f);
  EXPECT_EQ(snapshot.step_distance, 7.5f);
  EXPECT_EQ(snapshot.perk_flags, 0xFFFF);
}

}  // namespace
}  // namespace quillmere::sim
