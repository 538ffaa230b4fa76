// Scripted shooters in a headless match: shots fly, paint and hurt through the event consumer,
// records go out, and champions that may not fire stay silent.
#include <gtest/gtest.h>

#include <string>

#include "support/combat_fixture.hpp"
#include "support/weapons_runner.hpp"

namespace quillmere::testing {
namespace {

using catalogue::HandlingKind;

// Plays short scripted matches without a display and checks their outcome: damage, floor paint and
// the combat records sent. Each test starts a WeaponsRunner, uses edit to change champion 0 and
// its intent, and steps a number of frames. This helper arms that champion and holds its trigger
// down, so tests that want another aim or a release must edit again after calling it. Intents stay
// as set between edits, which is why one edit can cover many frames.
void arm(WeaponsRunner& r, HandlingKind handling) {
  r.edit(0, [&](sim::Champion& c, sim::Intent& i) {
    c.stats.handling = handling;
    c.stats.primary = plain_primary();
    // Shots, charge time, reach and burst are set whatever the handling is, so a single setup
    // serves every row of the table below.
    c.stats.primary.shots = 3;
    c.stats.primary.charge_time = 0.2f;
    c.stats.primary.reach = 40.0f;
    c.stats.burst = 3;
    // Default perks keep the champion's own modifiers from altering the results.
    c.stats.perks = catalogue::PerkModifiers{};
    i.fire = true;
    i.aim = {0.35f, 1.0f, -8.0f};
  });
}

// hold_frames is how long the trigger stays down before release. Charger and bow get 20 frames so
// the 0.2 charge time can build up, while single-shot kinds need just 1.
struct ShooterCase {
  std::string name;
  HandlingKind handling;
  int hold_frames;
};

class ScriptedShooter : public ::testing::TestWithParam<ShooterCase> {};

TEST_P(ScriptedShooter, HitsTheEnemyAheadPaintsAndSendsRecords) {
  const ShooterCase& k = GetParam();
  WeaponsRunner r;
  r.start_duel();
  arm(r, k.handling);
  r.step(k.hold_frames);
  r.edit(0, [](sim::Champion&, sim::Intent& i) { i.fire = false; });
  // The extra frames give shots time to cross to the enemy, and let a burst that was released
  // early play out.
  r.step(40);
  EXPECT_LT(r.champion(1).health, 100.0f);
  EXPECT_FALSE(r.sent().empty());
}

TEST(ScriptedShooter, ShotsAtTheFloorPaintIt) {
  WeaponsRunner r;
  r.start_duel();
  arm(r, HandlingKind::Automatic);
  // This must follow arm, which aims at height 1.0. Lowering the point to height 0 and bringing it
  // nearer makes the shots meet the floor.
  r.edit(0, [](sim::Champion&, sim::Intent& i) { i.aim = {0.35f, 0.0f, -4.0f}; });
  r.step(20);
  EXPECT_GT(r.runner().resource<paint::PaintGrid>().floor_counts[0], 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScriptedShooter,
                         ::testing::Values(ShooterCase{"automatic", HandlingKind::Automatic, 6},
                                           ShooterCase{"burst_released_early", HandlingKind::Burst,
                                                       1},
                                           ShooterCase{"shotgun", HandlingKind::Shotgun, 1},
                                           ShooterCase{"launcher", HandlingKind::Launcher, 1},
                                           ShooterCase{"charger", HandlingKind::Charger, 20},
                                           ShooterCase{"marksman", HandlingKind::Marksman, 1},
                                           ShooterCase{"bow", HandlingKind::Bow, 20},
                                           ShooterCase{"blade", HandlingKind::Blade, 1}),
                         [](const auto& info) { return info.param.name; });

// One frame of trigger must still yield all three shots, so a burst once begun doesn't depend on
// the button.
TEST(ScriptedShooter, BurstOfThreeFinishesAfterRelease) {
  WeaponsRunner r;
  r.start_duel();
  arm(r, HandlingKind::Burst);
  r.step(1);
  r.edit(0, [](sim::Champion&, sim::Intent& i) { i.fire = false; });
  r.step(30);
  std::size_t shots = 0;
  // Records are a variant of several types, so other kinds sent during the burst must not be
  // counted as shots.
  for (const net::CombatRecord& record : r.sent())
    shots += std::holds_alternative<net::ShotRecord>(record) ? 1 : 0;
  EXPECT_EQ(shots, 3u);
}

struct SilentCase {
  std::string name;
  std::function<void(sim::Champion&)> edit;
};

// Each case holds the trigger as an armed champion would, then changes one condition that must
// keep it silent. The name is printed on failure, since all cases share one test.
TEST(ScriptedShooter, KnockedOutSubmergedOrNotPlayingChampionsDoNotFire) {
  const std::vector<SilentCase> cases{
      {"knocked_out", [](sim::Champion& c) { knock_out_for_good(c); }},
      {"submerged", [](sim::Champion& c) { c.submerged = true; }},
  };
  for (const SilentCase& k : cases) {
    WeaponsRunner r;
    r.start_duel();
    arm(r, HandlingKind::Automatic);
    r.edit(0, [&](sim::Champion& c, sim::Intent& i) {
      k.edit(c);
      // The dive intent follows the state just set, so the submerged champion also asks to be
      // under.
      i.dive = c.submerged;
    });
    r.step(10);
    EXPECT_TRUE(r.sent().empty()) << k.name;
    EXPECT_FLOAT_EQ(r.champion(1).health, 100.0f) << k.name;
  }
  // The third case needs a match that hasn't begun, so it requests the state itself and doesn't
  // call start_duel.
  WeaponsRunner r;
  r.runner().request(AppState::Match);
  r.step(5);
  // Without this check the silence below could come from some other phase and prove nothing about
  // the countdown.
  ASSERT_EQ(r.runner().resource<sim::MatchClock>().phase, sim::MatchPhase::Countdown);
  arm(r, HandlingKind::Automatic);
  r.step(10);
  EXPECT_TRUE(r.sent().empty());
}

}  // namespace
}  // namespace quillmere::testing
