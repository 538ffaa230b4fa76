// Secondaries (pistol while held, thrown kinds, stim, knife) and the specials that take over
// the fire button (cannon charges, frenzy grenades, jet rockets).
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>

#include "support/combat_fixture.hpp"

namespace quillmere::testing {
namespace {

using catalogue::SecondaryKind;

// Builds champions with a chosen secondary and a fixed set of secondary numbers, then sends
// hand-made intents through CombatFixture::fire and checks what comes out. A fire call changes the
// champion in place, so ink, cooldowns and health are read back from it, while projectiles,
// records, sound cues and use counts are collected on the fixture. These collections grow over a
// test, so a second attempt that must fail is proven by a count that stays the same. The expected
// values follow from the numbers set here: 40 damage, 30 ink, a 0.5 delay, speed 20 and a 1.2 fuse
// or timer. The SpecialFire tests skip this helper and set the special's state by hand.
sim::Champion with_secondary(SecondaryKind kind) {
  sim::Champion c = armed_champion(catalogue::HandlingKind::Automatic, plain_primary());
  c.stats.secondary_kind = kind;
  c.stats.secondary = {40.0f, 1.5f, 30.0f, 0.5f, 20.0f, 1.2f};
  return c;
}

// Pressed and held are separate inputs because the kinds differ in which one they answer to: the
// pistol tests hold, while the throws, stim and knife press. The tests expect this aim point to
// give a level shot along -Z, which keeps the expected velocities simple.
sim::Intent secondary_intent(bool pressed, bool held) {
  sim::Intent i;
  i.aim = {0.35f, 1.3f, -10.0f};
  i.secondary_pressed = pressed;
  i.secondary_held = held;
  return i;
}

TEST(Pistol, FiresWhileHeldOnItsReuseDelayAndCountsLocalUses) {
  CombatFixture f;
  sim::Champion c = with_secondary(SecondaryKind::Pistol);
  f.fire(c, secondary_intent(false, true));
  // An ASSERT stops the test here on a wrong count, since the next line indexes the first
  // projectile.
  ASSERT_EQ(f.spawns.projectiles.size(), 1u);
  const weapons::Projectile& bullet = f.spawns.projectiles[0];
  EXPECT_EQ(bullet.source, 1);
  EXPECT_EQ(bullet.model, 0);
  EXPECT_NEAR(glm::length(bullet.vel), 20.0f, 1e-4f);
  EXPECT_FLOAT_EQ(bullet.damage, 40.0f);
  EXPECT_FLOAT_EQ(c.ink, 70.0f);
  EXPECT_FLOAT_EQ(c.secondary_cooldown, 0.5f);
  EXPECT_FLOAT_EQ(c.secondary_timer, 1.2f);
  EXPECT_TRUE(c.firing);
  EXPECT_EQ(f.xp.secondary_uses, 1u);
  // Only 0.1 of the 0.5 delay has passed, so holding on must not add a second bullet.
  f.fire(c, secondary_intent(false, true), 0.1f);
  EXPECT_EQ(f.spawns.projectiles.size(), 1u);
  // Another 0.5 outlasts what is left of the delay, so the cooldown can't be what stops this shot;
  // only the missing hold can.
  f.fire(c, secondary_intent(true, false), 0.5f);
  EXPECT_EQ(f.spawns.projectiles.size(), 1u);  // a press alone does not fire a pistol
  sim::Champion bot = with_secondary(SecondaryKind::Pistol);
  // The last argument marks this shooter as not the local one, so the use count must stay at the 1
  // that the first shot gave.
  f.fire(bot, secondary_intent(false, true), 1.0f / 60.0f, false);
  EXPECT_EQ(f.xp.secondary_uses, 1u);
}

// One row per thrown kind. The name becomes the test's suffix, and record_fuse is the fuse
// expected in the ThrowRecord: 1.2 from the stats for splash, limpet and tracer, but 0 for curler
// and barrier.
struct ThrowCase {
  std::string name;
  SecondaryKind kind;
  float record_fuse;
};

class Thrown : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(Thrown, PressThrowsAGrenadeWithItsRecord) {
  const ThrowCase& k = GetParam();
  CombatFixture f;
  sim::Champion c = with_secondary(k.kind);
  f.fire(c, secondary_intent(true, false));
  ASSERT_EQ(f.spawns.projectiles.size(), 1u);
  const weapons::Projectile& p = f.spawns.projectiles[0];
  EXPECT_EQ(p.model, weapons::THROWN_MODEL);
  EXPECT_EQ(p.secondary_kind, static_cast<std::uint8_t>(k.kind));
  EXPECT_FLOAT_EQ(p.blast_radius, 0.0f);
  // The lift of 0.22 is added to the level aim before normalising, so it tilts the throw without
  // making it faster: about 4.3 up and 19.5 forward, still 20 in total.
  const glm::vec3 expected = glm::normalize(glm::vec3(0.0f, 0.22f, -1.0f)) * 20.0f;
  EXPECT_NEAR(glm::length(p.vel - expected), 0.0f, 1e-4f);
  const auto throws = f.records<net::ThrowRecord>();
  ASSERT_EQ(throws.size(), 1u);
  EXPECT_FLOAT_EQ(throws[0].fuse, k.record_fuse);
  // A throw is announced by a ThrowRecord in place of a ShotRecord, not in addition to it; the
  // knife test below expects the opposite.
  EXPECT_TRUE(f.records<net::ShotRecord>().empty());
  EXPECT_FLOAT_EQ(c.ink, 70.0f);
  EXPECT_EQ(f.cue_count(audio::SoundCue::Throw), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Thrown,
                         ::testing::Values(ThrowCase{"splash", SecondaryKind::Splash, 1.2f},
                                           ThrowCase{"limpet", SecondaryKind::Limpet, 1.2f},
                                           ThrowCase{"tracer", SecondaryKind::Tracer, 1.2f},
                                           ThrowCase{"curler", SecondaryKind::Curler, 0.0f},
                                           ThrowCase{"barrier", SecondaryKind::Barrier, 0.0f}),
                         [](const auto& info) { return info.param.name; });

// Two attempts are blocked for different reasons, and the empty projectile list at the end covers
// both. The first has 29 ink against a cost of 30, one short.
TEST(Secondary, WaitsForItsCooldownAndInk) {
  CombatFixture f;
  sim::Champion c = with_secondary(SecondaryKind::Splash);
  c.ink = 29.0f;
  f.fire(c, secondary_intent(true, false));
  c.ink = 100.0f;
  // With ink refilled, the cooldown is the only thing left to block the throw. The 0.05 step must
  // bring it from 0.5 to 0.45, which shows that a refused press still lets it run down and doesn't
  // restart it.
  c.secondary_cooldown = 0.5f;
  f.fire(c, secondary_intent(true, false), 0.05f);
  EXPECT_TRUE(f.spawns.projectiles.empty());
  EXPECT_FLOAT_EQ(c.secondary_cooldown, 0.45f);
}

// Starting 20 short of full, the stim must land on exactly 100. It acts on the champion directly,
// so a burst and a cue are expected but no projectile.
TEST(Secondary, StimHealsUpToFull) {
  CombatFixture f;
  sim::Champion c = with_secondary(SecondaryKind::Stim);
  c.health = 80.0f;
  f.fire(c, secondary_intent(true, false));
  EXPECT_FLOAT_EQ(c.health, 100.0f);
  EXPECT_EQ(f.vfx.bursts.size(), 1u);
  EXPECT_EQ(f.cue_count(audio::SoundCue::Surface), 1u);
  EXPECT_TRUE(f.spawns.projectiles.empty());
}

TEST(Secondary, KnifeFliesStraightAsModelThree) {
  CombatFixture f;
  sim::Champion c = with_secondary(SecondaryKind::Knife);
  f.fire(c, secondary_intent(true, false));
  ASSERT_EQ(f.spawns.projectiles.size(), 1u);
  EXPECT_EQ(f.spawns.projectiles[0].model, 3);
  // The whole speed of 20 lies along -Z, so the knife gets none of the upward lift that the thrown
  // kinds have.
  EXPECT_NEAR(f.spawns.projectiles[0].vel.z, -20.0f, 1e-4f);
  EXPECT_EQ(f.records<net::ShotRecord>().size(), 1u);
}

// Five trigger pulls meet three charges. The last two must spawn nothing, not even a shot from the
// primary, and ink stays full throughout.
TEST(SpecialFire, CannonFiresItsChargesAndEndsOnTheLast) {
  CombatFixture f;
  sim::Champion c = armed_champion(catalogue::HandlingKind::Automatic, plain_primary());
  c.active_special = static_cast<std::uint8_t>(catalogue::SpecialKind::Cannon);
  c.special_charges = 3;
  c.special_left = 9.0f;
  c.stats.special = {1.2f, 9.0f, 140.0f, 3.2f};
  for (int shot = 0; shot < 5; ++shot) {
    // Clearing the cooldown before each pull leaves the charges as the only limit on the number of
    // shots.
    c.fire_cooldown = 0.0f;
    f.fire(c, firing_intent());
    // Just the first two shots are checked here, because the third uses the last charge and sets
    // the remaining time to 0.
    if (shot < 2) {
      EXPECT_FLOAT_EQ(c.special_left, 9.0f);
    }
  }
  ASSERT_EQ(f.spawns.projectiles.size(), 3u);
  EXPECT_EQ(c.special_charges, 0);
  EXPECT_FLOAT_EQ(c.special_left, 0.0f);
  EXPECT_EQ(f.spawns.projectiles[0].model, 2);
  EXPECT_EQ(f.spawns.projectiles[0].source, 2);
  EXPECT_NEAR(glm::length(f.spawns.projectiles[0].vel), 30.0f, 1e-4f);
  // The paint radius is derived from the last special value: 0.8 times 3.2 gives 2.56.
  EXPECT_FLOAT_EQ(f.spawns.projectiles[0].paint_radius, 0.8f * 3.2f);
  EXPECT_FLOAT_EQ(c.ink, 100.0f);
}

// Frenzy grenades take their damage of 110 from the special's stats and carry their own 0.7 fuse.
// The fire button throws them, so it is fire_cooldown that gets set, and no ink is spent.
TEST(SpecialFire, FrenzyThrowsFreeFusedGrenades) {
  CombatFixture f;
  sim::Champion c = armed_champion(catalogue::HandlingKind::Automatic, plain_primary());
  c.active_special = static_cast<std::uint8_t>(catalogue::SpecialKind::Frenzy);
  c.stats.special = {1.0f, 6.0f, 110.0f, 3.2f};
  f.fire(c, firing_intent());
  ASSERT_EQ(f.spawns.projectiles.size(), 1u);
  const weapons::Projectile& p = f.spawns.projectiles[0];
  EXPECT_EQ(p.secondary_kind, 0);
  EXPECT_FLOAT_EQ(p.secondary.fuse, 0.7f);
  EXPECT_FLOAT_EQ(p.damage, 110.0f);
  EXPECT_EQ(p.source, 2);
  EXPECT_NEAR(glm::length(p.vel), 15.0f, 1e-4f);
  EXPECT_FLOAT_EQ(c.fire_cooldown, 0.32f);
  EXPECT_FLOAT_EQ(c.ink, 100.0f);
  ASSERT_EQ(f.records<net::ThrowRecord>().size(), 1u);
  EXPECT_FLOAT_EQ(f.records<net::ThrowRecord>()[0].fuse, 0.7f);
}

}  // namespace
}  // namespace quillmere::testing
