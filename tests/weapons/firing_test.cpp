// Firing rules: each handling kind, costs and cooldowns, bursts, charges, bows, twin pistols,
// rollers, brushes, blades, secondaries, special-driven fire and the draw order.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "support/combat_fixture.hpp"
#include "weapons/beam.hpp"

namespace quillmere::testing {
namespace {

using catalogue::HandlingKind;
using catalogue::SecondaryKind;
using weapons::Projectile;

// Drives the firing rules one tick at a time and reads what came out. A test arms a champion with
// a handling kind and the plain primary, adjusts a few fields, and calls CombatFixture::fire with
// an intent; projectiles, beams, records, events, cues and flashes then collect in the fixture.
// Cooldown, charge, shots left in a burst and the held-button flag live in the champion, so the
// order of calls matters. Firing sets the cooldown but movement counts it down, which is why tests
// that need several shots clear or lower it themselves.
constexpr float DT = 1.0f / 60.0f;

// Holds what a single tick of held fire must produce for one handling kind. The cue must sound
// once however many projectiles leave.
struct KindCase {
  std::string name;
  HandlingKind handling;
  std::size_t projectiles;
  std::uint8_t model;
  audio::SoundCue cue;
  std::size_t flashes;
};

class OneShotPerKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(OneShotPerKind, FirstTickSpendsInkSetsCooldownAndLaunches) {
  const KindCase& k = GetParam();
  CombatFixture f;
  sim::Champion c = armed_champion(k.handling, plain_primary());
  f.fire(c, firing_intent());
  // The champion starts with 100 ink and the plain primary costs 2 per trigger pull, so a
  // five-pellet shotgun also ends at 98.
  EXPECT_FLOAT_EQ(c.ink, 98.0f);
  EXPECT_FLOAT_EQ(c.fire_cooldown, 0.1f);
  ASSERT_EQ(f.spawns.projectiles.size(), k.projectiles);
  // There is one record per projectile, not per pull: a shotgun yields five, and the marksman,
  // which launches none, yields no shot record.
  EXPECT_EQ(f.records<net::ShotRecord>().size(), k.projectiles);
  for (const Projectile& p : f.spawns.projectiles) {
    EXPECT_EQ(p.model, k.model);
    EXPECT_TRUE(p.live);
    EXPECT_EQ(p.slot, 0);
  }
  EXPECT_EQ(f.cue_count(k.cue), 1u);
  EXPECT_EQ(f.vfx.flashes.size(), k.flashes);
}

// The marksman's row has no projectiles, so its model value of 0 is never compared. The slosher
// and the blade are the two rows that give no muzzle flash.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OneShotPerKind,
    ::testing::Values(
        KindCase{"automatic", HandlingKind::Automatic, 1, 0, audio::SoundCue::Shot, 1},
        KindCase{"shotgun", HandlingKind::Shotgun, 5, 0, audio::SoundCue::Shot, 1},
        KindCase{"canopy", HandlingKind::Canopy, 5, 0, audio::SoundCue::Shot, 1},
        KindCase{"blaster", HandlingKind::Blaster, 1, 1, audio::SoundCue::Shot, 1},
        KindCase{"slosher", HandlingKind::Slosher, 1, 1, audio::SoundCue::Throw, 0},
        KindCase{"launcher", HandlingKind::Launcher, 1, 2, audio::SoundCue::Throw, 1},
        KindCase{"twin_pistols", HandlingKind::TwinPistols, 1, 0, audio::SoundCue::Shot, 1},
        KindCase{"blade", HandlingKind::Blade, 1, 0, audio::SoundCue::Roll, 0},
        KindCase{"marksman", HandlingKind::Marksman, 0, 0, audio::SoundCue::Beam, 1}),
    [](const auto& info) { return info.param.name; });

TEST(PrimaryCost, ExactInkFiresToZeroAndLessFiresNothing) {
  // The two amounts sit on either side of the cost of 2: an exact match still fires, and the least
  // shortfall stops the shot.
  for (const float ink : {2.0f, 1.999f}) {
    CombatFixture f;
    sim::Champion c = armed_champion(HandlingKind::Automatic, plain_primary());
    c.ink = ink;
    f.fire(c, firing_intent());
    EXPECT_EQ(f.spawns.projectiles.size(), ink >= 2.0f ? 1u : 0u) << ink;
    // A refused shot must leave the ink as it was, not drain it to zero.
    EXPECT_FLOAT_EQ(c.ink, ink >= 2.0f ? 0.0f : ink);
  }
}

TEST(PrimaryCost, PerkInkFactorScalesTheCost) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Automatic, plain_primary());
  c.stats.perks.primary_ink = 0.5f;
  f.fire(c, firing_intent());
  // The factor multiplies the cost, 2 × 0.5 = 1, which leaves 99.
  EXPECT_FLOAT_EQ(c.ink, 99.0f);
}

TEST(Cooldowns, OverclockShortensPrimaryCooldownsOnly) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Automatic, plain_primary());
  c.overclock = 3.0f;
  f.fire(c, firing_intent());
  // Overclock multiplies the plain 0.1 s cooldown by 0.78.
  EXPECT_FLOAT_EQ(c.fire_cooldown, 0.078f);

  sim::Champion jet = armed_champion(HandlingKind::Automatic, plain_primary());
  jet.overclock = 3.0f;
  // With this special active the trigger drives the special instead of the primary: the cooldown
  // comes out at 0.42 s, untouched by overclock, and no ink is spent.
  jet.active_special = static_cast<std::uint8_t>(catalogue::SpecialKind::Jet);
  jet.stats.special = {1.5f, 8.0f, 90.0f, 2.4f};
  f.fire(jet, firing_intent());
  EXPECT_FLOAT_EQ(jet.fire_cooldown, 0.42f);
  EXPECT_FLOAT_EQ(jet.ink, 100.0f);
}

TEST(Cooldowns, NoShotWhileCoolingDown) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Automatic, plain_primary());
  c.fire_cooldown = 0.01f;
  f.fire(c, firing_intent());
  EXPECT_TRUE(f.spawns.projectiles.empty());
}

TEST(Burst, ThreeShotsFinishAfterReleaseAndCooldownFollowsTheLast) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Burst, plain_primary());
  sim::Intent held = firing_intent();
  sim::Intent released = held;
  released.fire = false;
  f.fire(c, held);
  EXPECT_EQ(f.spawns.projectiles.size(), 1u);
  // The first shot leaves at once and the field counts the shots still owed, two of three.
  EXPECT_EQ(c.burst_left, 2);
  // The weapon's own cooldown waits for the last shot; set any earlier, it would hold up the rest
  // of the burst.
  EXPECT_FLOAT_EQ(c.fire_cooldown, 0.0f);
  for (int tick = 0; tick < 12; ++tick) f.fire(c, released);
  EXPECT_EQ(f.spawns.projectiles.size(), 3u);
  // Each shot of the burst pays for itself: 3 × 2 = 6 ink.
  EXPECT_FLOAT_EQ(c.ink, 94.0f);
  EXPECT_EQ(c.burst_left, 0);
  EXPECT_FLOAT_EQ(c.fire_cooldown, 0.1f);
}

TEST(Burst, ShotsAreSpacedBySeventyMilliseconds) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Burst, plain_primary());
  std::vector<int> shot_ticks;
  for (int tick = 0; tick < 20; ++tick) {
    const std::size_t before = f.spawns.projectiles.size();
    f.fire(c, firing_intent(), 0.02f);
    // A tick counts as a shot tick if the projectile list grew during it.
    if (f.spawns.projectiles.size() > before) shot_ticks.push_back(tick);
    c.fire_cooldown = std::max(c.fire_cooldown - 0.02f, 0.0f);  // movement counts it down
  }
  // The trigger stays held, so a further burst may begin within the twenty ticks; the first three
  // shots are the ones under test.
  ASSERT_GE(shot_ticks.size(), 3u);
  EXPECT_EQ(shot_ticks[0], 0);
  // Three ticks of 0.02 s give 0.06 s, short of the 0.07 s spacing, and the fourth passes it, so
  // the shots fall on ticks 0, 4 and 8.
  EXPECT_EQ(shot_ticks[1], 4);
  EXPECT_EQ(shot_ticks[2], 8);
}

TEST(SpinUp, ChargesOverTheChargeTimeThenFiresAndSpinsDownWithoutInk) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Spinner, plain_primary());
  f.fire(c, firing_intent(), 0.05f);
  // The plain primary takes one second to charge, so 0.05 s of holding gives 0.05 of a charge and
  // no shot yet.
  EXPECT_NEAR(c.charge, 0.05f, 1e-6f);
  EXPECT_TRUE(f.spawns.projectiles.empty());
  c.charge = 1.0f;
  f.fire(c, firing_intent(), 0.05f);
  EXPECT_EQ(f.spawns.projectiles.size(), 1u);
  // One unit is below the cost of 2. Holding fire then no longer keeps the barrel up: the charge
  // falls from 1.0 to 0.75 in 0.1 s, a rate of 2.5 per second.
  c.ink = 1.0f;
  f.fire(c, firing_intent(), 0.1f);
  EXPECT_NEAR(c.charge, 0.75f, 1e-6f);
}

// Pairs the charge at the moment of release with the damage and ink it should lead to; damage is
// compared only when the shot fires.
struct ChargeCase {
  std::string name;
  float charge;
  bool fires;
  float damage;
  float ink_after;
};

class ChargeRelease : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(ChargeRelease, ReleaseFiresByCharge) {
  const ChargeCase& k = GetParam();
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Charger, plain_primary());
  c.stats.primary.damage = 160.0f;
  c.stats.primary.ink_per_shot = 20.0f;
  // Setting the charge directly stands in for the ticks of holding, so this one released tick
  // decides the outcome.
  c.charge = k.charge;
  f.hit_boxes = {box_at({0.35f, 0.0f, -8.0f}, 1, 1)};
  sim::Intent released = firing_intent();
  released.fire = false;
  f.fire(c, released);
  // Release clears the charge even when it was too low to fire.
  EXPECT_FLOAT_EQ(c.charge, 0.0f);
  EXPECT_NEAR(c.ink, k.ink_after, 1e-4f);
  const auto hits = f.events<net::Hit>();
  ASSERT_EQ(hits.size(), k.fires ? 1u : 0u);
  if (k.fires) {
    EXPECT_NEAR(hits[0].damage, k.damage, 1e-3f);
  }
  EXPECT_EQ(f.spawns.beams.size(), k.fires ? 1u : 0u);
}

// A charge of 0.05 must be exceeded to fire. Below full, damage is 160 × 0.3125 × charge + 20, so
// 0.99 gives 69.5, while 1.0 jumps to the whole 160. Ink at 0.99 is 20 × (0.7 × 0.99 + 0.3) =
// 19.86, which leaves 80.14.
INSTANTIATE_TEST_SUITE_P(
    Charges, ChargeRelease,
    ::testing::Values(ChargeCase{"at_threshold_is_free", 0.05f, false, 0.0f, 100.0f},
                      ChargeCase{"full", 1.0f, true, 160.0f, 80.0f},
                      ChargeCase{"just_below_full", 0.99f, true, 160.0f * 0.3125f * 0.99f + 20.0f,
                                 100.0f - 20.0f * (0.7f * 0.99f + 0.3f)}),
    [](const auto& info) { return info.param.name; });

TEST(ChargeShot, PartialChargeShortensTheReach) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Charger, plain_primary());
  c.charge = 0.5f;
  sim::Intent released = firing_intent();
  released.fire = false;
  f.fire(c, released);
  ASSERT_EQ(f.spawns.beams.size(), 1u);
  // Half a charge reaches 30 × (0.235 + 0.35) = 17.55 m. No box is hit on the way, so the beam's
  // length shows the full reach.
  EXPECT_NEAR(glm::length(f.spawns.beams[0].to - f.spawns.beams[0].from),
              30.0f * (0.47f * 0.5f + 0.35f), 1e-3f);
}

TEST(Bow, ReleaseLoosesAFanAndAShortDrawWithoutInkStillFires) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Bow, plain_primary());
  c.stats.primary.shots = 3;
  c.stats.primary.spread = 0.1f;
  c.charge = 1.0f;
  // One unit is less than the cost of 2, yet the bow still looses its arrows and leaves the ink
  // alone.
  c.ink = 1.0f;
  sim::Intent released = firing_intent();
  released.fire = false;
  f.fire(c, released);
  ASSERT_EQ(f.spawns.projectiles.size(), 3u);
  EXPECT_FLOAT_EQ(c.ink, 1.0f);
  EXPECT_FLOAT_EQ(c.fire_cooldown, 0.1f);
  // Aim (0, 0, -1): the side vector is (1, 0, 0); offsets -0.07, 0, 0.07 at full draw.
  const glm::vec3 left = glm::normalize(f.spawns.projectiles[0].vel);
  // Normalising scales x and z alike, so their ratio gives back the sideways offset that was added
  // to the aim.
  EXPECT_NEAR(left.x / -left.z, -0.07f, 1e-5f);
  EXPECT_NEAR(f.spawns.projectiles[1].vel.x, 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(f.spawns.projectiles[1].vel), 40.0f, 1e-4f);
  EXPECT_FLOAT_EQ(f.spawns.projectiles[1].damage, 20.0f);
  EXPECT_EQ(f.spawns.projectiles[1].model, 4);
  // The fan shares one cue, not one per arrow.
  EXPECT_EQ(f.cue_count(audio::SoundCue::Beam), 1u);
}

// Holding only builds up the charge; the arrows wait for a tick in which fire is no longer held.
TEST(Bow, HeldFireDrawsWithoutShooting) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Bow, plain_primary());
  f.fire(c, firing_intent(), 0.05f);
  EXPECT_NEAR(c.charge, 0.05f, 1e-6f);
  EXPECT_TRUE(f.spawns.projectiles.empty());
}

TEST(TwinPistols, ShotsAlternateFromHalfAMetreLeftOfTheMuzzle) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::TwinPistols, plain_primary());
  const glm::vec3 muzzle = weapons::muzzle_point(c.position, c.yaw);
  for (int shot = 0; shot < 3; ++shot) {
    // Clearing the cooldown lets every call shoot, so the three shots show the side changing back
    // and forth: left, muzzle, left.
    c.fire_cooldown = 0.0f;
    f.fire(c, firing_intent());
  }
  ASSERT_EQ(f.spawns.projectiles.size(), 3u);
  EXPECT_NEAR(f.spawns.projectiles[0].pos.x, muzzle.x - 0.5f, 1e-5f);
  EXPECT_NEAR(f.spawns.projectiles[1].pos.x, muzzle.x, 1e-5f);
  EXPECT_NEAR(f.spawns.projectiles[2].pos.x, muzzle.x - 0.5f, 1e-5f);
}

TEST(Roller, FlingsOnlyOnAFreshPress) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Roller, plain_primary());
  c.stats.primary.shots = 3;
  f.fire(c, firing_intent());
  EXPECT_EQ(f.spawns.projectiles.size(), 3u);
  EXPECT_FLOAT_EQ(f.spawns.projectiles[0].trail_timer, weapons::NO_TRAIL_SECONDS);
  // With the cooldown gone, the held button is the one thing left to stop a second fling.
  c.fire_cooldown = 0.0f;
  f.fire(c, firing_intent());
  EXPECT_EQ(f.spawns.projectiles.size(), 3u);
  sim::Intent released = firing_intent();
  released.fire = false;
  // This tick with the button up clears the held flag; without it the next call would still count
  // as the same press.
  f.fire(c, released);
  f.fire(c, firing_intent());
  EXPECT_EQ(f.spawns.projectiles.size(), 6u);
}

TEST(Brush, FlingsRepeatedlyStandingButNotMovingFast) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Brush, plain_primary());
  c.stats.primary.shots = 1;
  for (int i = 0; i < 2; ++i) {
    // Unlike the roller, the brush flings again while the button stays down, as soon as the
    // cooldown allows.
    c.fire_cooldown = 0.0f;
    f.fire(c, firing_intent());
  }
  EXPECT_EQ(f.spawns.projectiles.size(), 2u);
  c.fire_cooldown = 0.0f;
  // At 1.6 m/s the brush no longer flings, although the cooldown is clear and fire is held.
  c.velocity = {0.0f, 0.0f, -1.6f};
  f.fire(c, firing_intent());
  EXPECT_EQ(f.spawns.projectiles.size(), 2u);
}

TEST(Rolling, DrainsInkPaintsEveryHalfMetreAndRunsOverEnemies) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Roller, plain_primary());
  // For a roller the reach value serves as the contact damage, as the hit of 125 below shows.
  c.stats.primary.reach = 125.0f;
  c.fire_held = true;  // no fling
  c.velocity = {0.0f, 0.0f, -6.0f};
  // Both boxes stand in the same place; the second is on the roller's own team and must not be
  // hit.
  f.hit_boxes = {box_at({0.0f, 0.0f, -1.5f}, 1, 1), box_at({0.0f, 0.0f, -1.5f}, 2, 0)};
  f.fire(c, firing_intent(), 0.05f);
  EXPECT_TRUE(c.rolling);
  // A tick of 0.05 s at 6 m/s rolls 0.3 m, and ink drains at 0.9 per metre, 0.27 in all.
  EXPECT_NEAR(c.ink, 100.0f - 0.9f * 0.3f, 1e-4f);
  const auto hits = f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].victim, 1);
  EXPECT_FLOAT_EQ(hits[0].damage, 125.0f);
  EXPECT_FLOAT_EQ(c.fire_cooldown, weapons::ROLL_CONTACT_COOLDOWN);
  // After 0.3 m the roller is still short of the half metre that lays a splat. The next tick
  // brings it to 0.6 m, and the distance then restarts at zero instead of keeping the extra 0.1.
  EXPECT_TRUE(f.events<paint::PaintSplat>().empty());
  c.fire_cooldown = 0.1f;  // still rolling, no contact test
  f.fire(c, firing_intent(), 0.05f);
  ASSERT_EQ(f.events<paint::PaintSplat>().size(), 1u);
  EXPECT_FLOAT_EQ(c.roll_distance, 0.0f);
  EXPECT_NEAR(f.events<paint::PaintSplat>()[0].z, -90, 1);
}

TEST(Blade, HitsEnemiesInsideTheConeOnly) {
  CombatFixture f;
  sim::Champion c = armed_champion(HandlingKind::Blade, plain_primary());
  c.stats.primary.reach = 2.0f;
  // Slot 1 is straight ahead and in range. The others each fail one test: slot 3 is behind, slot 5
  // is far off to the side, slot 2 is a teammate and slot 7 is too far away.
  f.hit_boxes = {box_at({0.0f, 0.0f, -2.0f}, 1, 1), box_at({0.0f, 0.0f, 2.0f}, 3, 1),
                 box_at({2.0f, 0.0f, -0.2f}, 5, 1), box_at({0.0f, 0.0f, -1.0f}, 2, 0),
                 box_at({0.0f, 0.0f, -4.0f}, 7, 1)};
  f.fire(c, firing_intent());
  const auto hits = f.events<net::Hit>();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].victim, 1);
  EXPECT_FLOAT_EQ(f.marker.strength, 20.0f);
  ASSERT_EQ(f.spawns.projectiles.size(), 1u);
  // The flying cut is weaker than the swing: 9 is 0.45 of the plain 20 damage, and its speed of 18
  // is 0.45 of the plain 40.
  EXPECT_FLOAT_EQ(f.spawns.projectiles[0].damage, 9.0f);
  EXPECT_NEAR(f.spawns.projectiles[0].vel.z, -18.0f, 1e-5f);
}

TEST(DrawOrder, FirstPelletMatchesHandDerivedDraws) {
  // Seed 12345 steps to 3336926330, 1697253807, 2816511904, 1955480042: u = 0.2633, 0.53807,
  // 0.11904, 0.80042. Jitter (-0.04734, 0.0030456, -0.076192) on (0, 0, -1), speed x 1.060084.
  CombatFixture f;
  // Each u is the last five digits of a draw over 100000. The draws go to x, y, z and then speed:
  // x and z jitter are 0.2 × (u - 0.5), y jitter is 0.08 × (u - 0.5), and the speed factor is 0.9
  // + 0.2u. Taking the draws in another order changes the results below.
  sim::Champion c = armed_champion(HandlingKind::Shotgun, plain_primary());
  c.stats.primary.spread = 0.1f;
  f.fire(c, firing_intent());
  ASSERT_FALSE(f.spawns.projectiles.empty());
  const glm::vec3 v = f.spawns.projectiles[0].vel;
  const glm::vec3 d = glm::normalize(v);
  EXPECT_NEAR(d.x, -0.0439458f, 1e-5f);
  EXPECT_NEAR(d.y, 0.0028272f, 1e-5f);
  EXPECT_NEAR(d.z, -0.9990299f, 1e-5f);
  EXPECT_NEAR(glm::length(v), 40.0f * 1.060084f, 1e-3f);
}

struct BlockedCase {
  std::string name;
  bool knocked_out;
  bool submerged;
  sim::MatchPhase phase;
};

class NotFiring : public ::testing::TestWithParam<BlockedCase> {};

TEST_P(NotFiring, FiresNothingAndLosesChargeAndBurst) {
  const BlockedCase& k = GetParam();
  CombatFixture f;
  f.clock.phase = k.phase;
  sim::Champion c = armed_champion(HandlingKind::Burst, plain_primary());
  c.knocked_out = k.knocked_out;
  c.submerged = k.submerged;
  // Charge, burst, held flag and rolling all start set, so the checks below prove that the blocked
  // tick clears them and did not merely find them clear.
  c.charge = 0.6f;
  c.burst_left = 2;
  c.fire_held = true;
  c.rolling = true;
  c.secondary_cooldown = 0.5f;
  sim::Intent intent = firing_intent();
  intent.secondary_pressed = true;
  f.fire(c, intent, 0.1f);
  EXPECT_TRUE(f.spawns.projectiles.empty());
  EXPECT_FALSE(c.firing);
  EXPECT_FLOAT_EQ(c.charge, 0.0f);
  EXPECT_EQ(c.burst_left, 0);
  // The flag is cleared although the intent still holds fire, so a button kept down counts as a
  // fresh press once firing is allowed again.
  EXPECT_FALSE(c.fire_held);
  EXPECT_FALSE(c.rolling);
  // The secondary's cooldown keeps running while blocked: 0.5 - 0.1 = 0.4.
  EXPECT_FLOAT_EQ(c.secondary_cooldown, 0.4f);
}

// Each row has a single reason to block, so no check can hide behind another.
INSTANTIATE_TEST_SUITE_P(
    Blocked, NotFiring,
    ::testing::Values(BlockedCase{"knocked_out", true, false, sim::MatchPhase::Playing},
                      BlockedCase{"submerged", false, true, sim::MatchPhase::Playing},
                      BlockedCase{"countdown", false, false, sim::MatchPhase::Countdown},
                      BlockedCase{"finished", false, false, sim::MatchPhase::Finished}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quillmere::testing
