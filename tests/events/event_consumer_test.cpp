// The event consumer on crafted events: paint credit, splat effects, damage rules, who changes
// what on which machine, statuses and team effects, cores, pings, loadout changes and the
// malformed events of a bad peer.
#include "events/event_consumer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "devices/barrier.hpp"
#include "events/event_handlers.hpp"
#include "support/event_consumer_fixture.hpp"

namespace quillmere::events {
namespace {

using testing::EventConsumerFixture;
using Cue = audio::SoundCue;

// Feeds hand-made events to the event consumer and checks what one step makes of them. Tests add
// champions by slot, queue events with receive, call step, and then read the champions and the
// shared resources. The controller kind decides ownership: Local and Bot champions are changed on
// this machine, while much of a Remote champion's state is left to its own peer. paint_meter_gain
// and hit_amount are also called directly, without a world. The malformed table takes the same
// path and expects the watched state to stay as it started.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Positions are packed as whole hundredths, so x = 1.0 is sent as 100 and finer fractions are
// dropped. The painter takes the low four bits under a fixed 1000, so it has to stay below 16 or
// it would spill into that number.
paint::PaintSplat splat_at(float x, float z, std::uint16_t radius, std::uint8_t team,
                           std::uint8_t painter) {
  return paint::PaintSplat{static_cast<std::int32_t>(x * 100),
                           0,
                           static_cast<std::int32_t>(z * 100),
                           radius,
                           team,
                           (1000u << 4) | painter,
                           7};
}

// --- paint splats -------------------------------------------------------------------------------

struct SplatCreditCase {
  const char* name;
  ControllerKind painter;
  std::uint16_t radius;
  // Separate from the meter because the cell count belongs to the local player alone, while a bot
  // simulated here still fills its own meter.
  bool counts_cells;
  bool gains_meter;
};

class SplatCredit : public ::testing::TestWithParam<SplatCreditCase> {};

// Radii 73 and 74 sit on either side of the limit: the first paints without earning, the second
// earns. A remote painter earns nothing here at either size, as its own peer keeps that count.
TEST_P(SplatCredit, FeetSplatsAndRemotePaintersEarnNothingHere) {
  const SplatCreditCase& tc = GetParam();
  EventConsumerFixture f;
  f.add(tc.painter, 3, 0);
  f.receive(splat_at(5.0f, 5.0f, tc.radius, 0, 3));
  f.step();
  // Taken from the grid, not written down, so the expectations follow however many cells the splat
  // really covers.
  const std::uint32_t painted = f.resource<paint::PaintGrid>().floor_counts[0];
  ASSERT_GT(painted, 0u) << "every splat paints, whoever owns it";
  EXPECT_EQ(f.resource<sim::MatchXp>().cells, tc.counts_cells ? painted : 0u);
  const sim::Champion& c = f.champion(3);
  // A full meter takes METER_CELLS times meter_cost cells, so a champion with a higher cost gains
  // less from the same splat.
  const float expected = static_cast<float>(painted) / METER_CELLS / c.stats.special.meter_cost;
  EXPECT_FLOAT_EQ(c.meter, tc.gains_meter ? expected : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplatCredit,
    ::testing::Values(SplatCreditCase{"LocalFeet73", ControllerKind::Local, 73, false, false},
                      SplatCreditCase{"Local74", ControllerKind::Local, 74, true, true},
                      SplatCreditCase{"BotFeet73", ControllerKind::Bot, 73, false, false},
                      SplatCreditCase{"Bot74", ControllerKind::Bot, 74, false, true},
                      SplatCreditCase{"Remote74", ControllerKind::Remote, 74, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One champion goes through three states in turn. Each blocker is lifted before the next is set,
// so that each zero has a single cause.
TEST(SplatMeter, NoGainWhileASpecialRunsOrUnderEmpAndNeverAboveOne) {
  sim::Champion c;
  c.stats = catalogue::plain_loadout_stats({});
  c.active_special = 3;
  paint_meter_gain(c, 100000);
  EXPECT_EQ(c.meter, 0.0f);
  c.active_special = sim::NO_SPECIAL;
  c.emp = 0.5f;
  paint_meter_gain(c, 100000);
  EXPECT_EQ(c.meter, 0.0f);
  c.emp = 0.0f;
  c.meter = 0.99f;
  // The gain is far larger than the 0.01 left, so only a clamp can give exactly 1.
  paint_meter_gain(c, 100000);
  EXPECT_EQ(c.meter, 1.0f);
}

struct SplatEffectCase {
  const char* name;
  std::uint16_t radius;
  std::vector<Cue> cues;
  std::uint32_t droplets;  // 0: no burst
  float crowd;
};

class SplatEffects : public ::testing::TestWithParam<SplatEffectCase> {};

// The droplet counts fit the radius divided by 30, rounded down and capped at 14: 85 gives 2, 240
// gives 8, and 900 stops at 14 instead of 30. Radius 79 is too small for a burst at all.
TEST_P(SplatEffects, SoundCrowdAndDropletsFollowTheRadius) {
  const SplatEffectCase& tc = GetParam();
  EventConsumerFixture f;
  // No champion is added, so sound, crowd and droplets must not depend on painter 9 being in the
  // match.
  f.receive(splat_at(1.0f, -2.0f, tc.radius, 1, 9));
  f.step();
  EXPECT_EQ(f.take_cues(), tc.cues);
  const auto& bursts = f.resource<vfx::VfxQueue>().bursts;
  if (tc.droplets == 0) {
    EXPECT_TRUE(bursts.empty());
  } else {
    // Fatal, because the lines below index the first burst.
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].count, tc.droplets);
    // For radius 240 the speed is 240 / 60 + 2 = 6 and the size is 240 / 8000 + 0.035 = 0.065.
    EXPECT_FLOAT_EQ(bursts[0].speed, tc.radius / 60.0f + 2.0f);
    EXPECT_FLOAT_EQ(bursts[0].size, tc.radius / 8000.0f + 0.035f);
    EXPECT_EQ(bursts[0].position, glm::vec3(1.0f, 0.05f, -2.0f));
    EXPECT_EQ(bursts[0].team, 1);
  }
  EXPECT_FLOAT_EQ(f.resource<stadium::CrowdMood>().value, tc.crowd);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplatEffects,
                         ::testing::Values(SplatEffectCase{"Small79", 79, {}, 0, 0.0f},
                                           SplatEffectCase{"Droplets85", 85, {}, 2, 0.0f},
                                           SplatEffectCase{"Splat90", 90, {Cue::Splat}, 3, 0.0f},
                                           SplatEffectCase{
                                               "Knockout240", 240, {Cue::Splat}, 8, 0.0f},
                                           SplatEffectCase{"Bomb300", 300, {Cue::Bomb}, 10, 0.2f},
                                           SplatEffectCase{"Huge900", 900, {Cue::Bomb}, 14, 0.2f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two bombs add 0.2 each, so 0.9 would reach 1.3 without the cap. Both arrive in one step, so the
// cap has to hold between events too.
TEST(SplatEffects, CrowdMoodIsCappedAtOne) {
  EventConsumerFixture f;
  f.resource<stadium::CrowdMood>().value = 0.9f;
  f.receive(splat_at(0.0f, 0.0f, 300, 0, 0));
  f.receive(splat_at(0.0f, 0.0f, 300, 0, 0));
  f.step();
  EXPECT_EQ(f.resource<stadium::CrowdMood>().value, 1.0f);
}

// --- hits ---------------------------------------------------------------------------------------

TEST(HitDamage, ArmourAbsorbsBeforeHealth) {
  EventConsumerFixture f;
  f.add(ControllerKind::Bot, 1, 1).armour = 20.0f;
  f.add(ControllerKind::Bot, 2, 0);
  // The victim's slot comes first and the slot that dealt the hit second. Of the 30 damage, 20 is
  // taken by the armour and the remaining 10 by health, which goes from 100 to 90.
  f.receive(net::Hit{1, 2, 30.0f, catalogue::SlotKind::Primary, false});
  f.step();
  EXPECT_EQ(f.champion(1).armour, 0.0f);
  EXPECT_EQ(f.champion(1).health, 90.0f);
  EXPECT_EQ(f.champion(1).since_damage, 0.0f);
}

struct AmountCase {
  const char* name;
  bool blast;
  float blast_taken;
  bool canopy_open;
  float attacker_angle;  // around the victim, 0 = straight ahead of it
  float expected;
};

class HitAmount : public ::testing::TestWithParam<AmountCase> {};

// Calls hit_amount directly, so armour and ownership play no part and the result is the scaled
// amount alone. The blast factor turns 40 into 20 and the open canopy turns 40 into 12.
// CanopyFront and CanopyBeside differ only in the angle.
TEST_P(HitAmount, BlastPerkAndOpenCanopyScaleTheDamage) {
  const AmountCase& tc = GetParam();
  sim::Champion victim;
  victim.stats = catalogue::plain_loadout_stats({});
  victim.stats.perks.blast_taken = tc.blast_taken;
  victim.stats.handling = catalogue::HandlingKind::Canopy;
  // The handling is Canopy in every case; a running pellet timer is what makes it open.
  // CanopyClosed therefore faces the hit squarely and still takes the full 40.
  victim.pellet_timer = tc.canopy_open ? 0.2f : 0.0f;
  victim.yaw = 0.0f;  // faces -z
  // Turns the angle into a point 5 units away. Angle 0 gives (0, -5), straight ahead of a victim
  // facing -z, and a quarter turn gives (-5, 0), beside it. The dot product of the two directions
  // is the cosine of the angle, which the canopy compares with its limit.
  const glm::vec2 attacker{-std::sin(tc.attacker_angle) * 5.0f,
                           -std::cos(tc.attacker_angle) * 5.0f};
  const float amount =
      hit_amount(victim, net::Hit{0, 1, 40.0f, catalogue::SlotKind::Primary, tc.blast}, attacker);
  EXPECT_FLOAT_EQ(amount, tc.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitAmount,
    ::testing::Values(AmountCase{"Plain", false, 0.5f, false, 0.0f, 40.0f},
                      AmountCase{"BlastHalved", true, 0.5f, false, 0.0f, 20.0f},
                      // cos(1.0472) = 0.5 > 0.3: the canopy faces the attacker.
                      AmountCase{"CanopyFront", false, 1.0f, true, 1.0472f, 12.0f},
                      AmountCase{"CanopyBeside", false, 1.0f, true, 1.5708f, 40.0f},
                      AmountCase{"CanopyClosed", false, 1.0f, false, 0.0f, 40.0f}),
    [](const auto& info) { return std::string(info.param.name); });

struct ImmuneCase {
  const char* name;
  float shield_time;
  bool knocked_out;
};

class HitImmunity : public ::testing::TestWithParam<ImmuneCase> {};

// The hit is worth five times full health, so any part of it getting through would show.
TEST_P(HitImmunity, ShieldedOrKnockedOutVictimsTakeNothing) {
  EventConsumerFixture f;
  sim::Champion& v = f.add(ControllerKind::Bot, 1, 1);
  v.shield_time = GetParam().shield_time;
  v.knocked_out = GetParam().knocked_out;
  f.add(ControllerKind::Bot, 2, 0);
  f.receive(net::Hit{1, 2, 500.0f, catalogue::SlotKind::Primary, false});
  f.step();
  EXPECT_EQ(f.champion(1).health, 100.0f);
  // The refused hit must not raise an event of its own either, such as a knockout.
  EXPECT_TRUE(f.resource<net::EventBus>().local.empty());
}

// Each case sets just one of the two conditions, so each has to block the hit by itself.
INSTANTIATE_TEST_SUITE_P(Cases, HitImmunity,
                         ::testing::Values(ImmuneCase{"Shield", 0.1f, false},
                                           ImmuneCase{"KnockedOut", 0.0f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// 25 health minus 25 damage leaves exactly 0, which must count as down. The knockout and its full
// 3.5 second timer are both in place after the single step that handled the hit.
TEST(HitDamage, HealthExactlyZeroKnocksOut) {
  EventConsumerFixture f;
  f.add(ControllerKind::Bot, 1, 1).health = 25.0f;
  f.add(ControllerKind::Bot, 2, 0);
  f.receive(net::Hit{1, 2, 25.0f, catalogue::SlotKind::Secondary, false});
  f.step();
  EXPECT_TRUE(f.champion(1).knocked_out);
  EXPECT_FLOAT_EQ(f.champion(1).respawn_timer, 3.5f);
}

// --- ownership ----------------------------------------------------------------------------------

struct OwnershipCase {
  const char* name;
  ControllerKind victim;
  ControllerKind attacker;
};

class HitOwnership : public ::testing::TestWithParam<OwnershipCase> {};

// Every machine applies every hit; each changes only what it owns: the victim's damage where the
// victim is simulated, the attacker counters where the attacker is the local player.
TEST_P(HitOwnership, EachMachineChangesOnlyWhatItOwns) {
  const OwnershipCase& tc = GetParam();
  // The two slots take the kinds named by the case; everything else about the hit is the same in
  // all nine combinations.
  EventConsumerFixture f;
  // Slot 0 holds the local player when neither side is; the test's two slots are 4 and 5.
  if (tc.victim != ControllerKind::Local && tc.attacker != ControllerKind::Local) {
    f.add(ControllerKind::Local, 0, 1);
  }
  f.add(tc.victim, 5, 1);
  f.add(tc.attacker, 4, 0);
  f.receive(net::Hit{5, 4, 30.0f, catalogue::SlotKind::Primary, false});
  f.step();

  // A bot counts as simulated here just like the local player, so only a Remote victim keeps its
  // 100 health on this machine.
  const bool victim_here = tc.victim != ControllerKind::Remote;
  const bool attacker_local = tc.attacker == ControllerKind::Local;
  EXPECT_EQ(f.champion(5).health, victim_here ? 70.0f : 100.0f);
  EXPECT_EQ(f.resource<sim::MatchXp>().damaged_by_local[5], attacker_local);
  // The recap has two sides. Damage dealt is kept per victim slot when the local player caused it,
  // while the damage log gains an entry only when the local player was hit.
  EXPECT_EQ(f.resource<deathcam::DeathRecap>().damage_dealt[5], attacker_local ? 30.0f : 0.0f);
  EXPECT_EQ(f.resource<deathcam::DeathRecap>().damage_log.size(),
            tc.victim == ControllerKind::Local ? 1u : 0u);
  // The bots hear of the hit in all nine combinations, whoever owns the two sides, with the victim
  // first in the pair.
  EXPECT_EQ(f.resource<bots::Stimuli>().hits, (std::vector<bots::SlotPair>{{5, 4}}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitOwnership,
    ::testing::Values(OwnershipCase{"LocalByLocal", ControllerKind::Local, ControllerKind::Local},
                      OwnershipCase{"LocalByBot", ControllerKind::Local, ControllerKind::Bot},
                      OwnershipCase{"LocalByRemote", ControllerKind::Local, ControllerKind::Remote},
                      OwnershipCase{"BotByLocal", ControllerKind::Bot, ControllerKind::Local},
                      OwnershipCase{"BotByBot", ControllerKind::Bot, ControllerKind::Bot},
                      OwnershipCase{"BotByRemote", ControllerKind::Bot, ControllerKind::Remote},
                      OwnershipCase{"RemoteByLocal", ControllerKind::Remote, ControllerKind::Local},
                      OwnershipCase{"RemoteByBot", ControllerKind::Remote, ControllerKind::Bot},
                      OwnershipCase{"RemoteByRemote", ControllerKind::Remote,
                                    ControllerKind::Remote}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitOwnership, MarkEnemiesHitPerkMarksTheVictimNextFrame) {
  EventConsumerFixture f;
  f.add(ControllerKind::Bot, 1, 1);
  // The perk sits on the champion that deals the hit, not on the one that gets marked.
  f.add(ControllerKind::Bot, 2, 0).stats.perks.flags =
      catalogue::perk_flag(catalogue::PerkFlag::MarkEnemiesHit);
  f.receive(net::Hit{1, 2, 10.0f, catalogue::SlotKind::Primary, false});
  f.step();
  // The mark is not set while the hit is being handled. It takes effect one step later, so a test
  // that stopped here would see nothing.
  EXPECT_EQ(f.champion(1).marked, 0.0f);
  f.step();
  // Still the full 3 seconds, so the timer has not been counted down in the step that set it.
  EXPECT_EQ(f.champion(1).marked, 3.0f);
}

// --- statuses and team effects ------------------------------------------------------------------

TEST(Status, DurationsTakeTheMaximumAndDrainOnlyOwnChampions) {
  // The three champions differ in one respect each: a halved status duration, being remote, and a
  // perk against being revealed.
  EventConsumerFixture f;
  f.add(ControllerKind::Bot, 1, 1).stats.perks.status_duration = 0.5f;
  f.add(ControllerKind::Remote, 2, 1);
  f.add(ControllerKind::Bot, 3, 1).stats.perks.flags =
      catalogue::perk_flag(catalogue::PerkFlag::Unrevealable);
  // The shorter slow follows the longer one on purpose. Keeping the maximum leaves 4, which the
  // perk halves to 2 for champion 1; letting the last event win would give 0.5, and adding them
  // 2.5.
  for (std::uint8_t slot : {1, 2, 3}) {
    f.receive(net::Status{slot, net::StatusKind::SlowDrain, 4.0f});
    f.receive(net::Status{slot, net::StatusKind::SlowDrain, 1.0f});
    f.receive(net::Status{slot, net::StatusKind::Blind, 2.0f});
    f.receive(net::Status{slot, net::StatusKind::Marked, 3.0f});
  }
  f.step();
  EXPECT_EQ(f.champion(1).slowed, 2.0f);
  EXPECT_EQ(f.champion(1).blinded, 1.0f);
  EXPECT_EQ(f.champion(1).marked, 3.0f) << "the status factor does not shorten marks";
  // The two slow events together cost champion 1 30 ink, and the drain is not scaled by its
  // duration perk.
  EXPECT_EQ(f.champion(1).ink, 70.0f);
  EXPECT_EQ(f.champion(2).ink, 100.0f) << "a remote champion's ink is its own peer's";
  // The timers do run for a remote champion; only its ink is left alone. Without the perk it keeps
  // the full 4 seconds.
  EXPECT_EQ(f.champion(2).slowed, 4.0f);
  // The perk blocks the mark, so its timer stays at 0 although the event itself is valid.
  EXPECT_EQ(f.champion(3).marked, 0.0f);
}

// Five champions would blur the cases, so each of the four has a role: a plain bot, a knocked-out
// one and a remote one on team 1, and a bot on team 0 that only the Overclock event names.
TEST(TeamEffect, ArmorSetsEmpDrainsAndReconRevealsForTheNamedTeamOnly) {
  EventConsumerFixture f;
  f.add(ControllerKind::Bot, 1, 1).armour = 70.0f;
  f.add(ControllerKind::Bot, 3, 1).knocked_out = true;
  f.add(ControllerKind::Remote, 5, 1);
  f.add(ControllerKind::Bot, 2, 0);
  f.champion(1).meter = 0.5f;
  f.receive(net::TeamEffect{1, net::TeamEffectKind::Armor, 8.0f, 40.0f});
  f.receive(net::TeamEffect{1, net::TeamEffectKind::Emp, 6.0f, 0.0f});
  f.receive(net::TeamEffect{0, net::TeamEffectKind::Overclock, 9.0f, 0.0f});
  f.receive(net::TeamEffect{1, net::TeamEffectKind::Recon, 7.0f, 0.0f});
  f.step();
  // Armour is set to the event's power, not raised to it or added: 70 comes down to 40. The
  // knocked-out champion on the same team gets none.
  EXPECT_EQ(f.champion(1).armour, 40.0f);
  EXPECT_EQ(f.champion(3).armour, 0.0f);
  EXPECT_EQ(f.champion(2).armour, 0.0f);
  EXPECT_EQ(f.champion(1).emp, 6.0f);
  // The EMP takes the meter from 0.5 to 0.25 and the ink from 100 to 60.
  EXPECT_EQ(f.champion(1).meter, 0.25f);
  EXPECT_EQ(f.champion(1).ink, 60.0f);
  EXPECT_EQ(f.champion(5).emp, 6.0f);
  // The remote champion gets the EMP timer but keeps its ink, the same split as for statuses.
  EXPECT_EQ(f.champion(5).ink, 100.0f);
  EXPECT_EQ(f.champion(2).emp, 0.0f);
  EXPECT_EQ(f.champion(2).overclock, 9.0f);
  EXPECT_EQ(f.champion(1).overclock, 0.0f);
  // The array is indexed by the team named in the event, so Recon for team 1 fills the second
  // entry.
  EXPECT_EQ(f.resource<abilities::Intel>().reveal, (std::array<float, 2>{0.0f, 7.0f}));
  // One beep for each of the four events, whichever team it names.
  EXPECT_EQ(f.take_cues(), (std::vector<Cue>{Cue::Beep, Cue::Beep, Cue::Beep, Cue::Beep}));
}

struct CataclysmCase {
  const char* name;
  bool has_local;
  std::uint8_t event_team;
  const char* text;
};

class CataclysmBanner : public ::testing::TestWithParam<CataclysmCase> {};

// The choice compares the event's team with that of the local champion. With no local champion
// there is no own team, so even an event for team 0 gives the warning.
TEST_P(CataclysmBanner, OwnTeamSeesDeployedEveryoneElseTheWarning) {
  const CataclysmCase& tc = GetParam();
  EventConsumerFixture f;
  if (tc.has_local) f.add(ControllerKind::Local, 0, 0);
  f.receive(net::Cataclysm{tc.event_team});
  f.step();
  const auto& banner = f.resource<ui::KillFeed>().banner;
  ASSERT_TRUE(banner.has_value());
  EXPECT_EQ(banner->text, tc.text);
  EXPECT_EQ(banner->colour, glm::vec4(1.0f, 0.25f, 0.2f, 1.0f));
  // The full time is still there after the step that raised the banner.
  EXPECT_EQ(banner->seconds_left, 4.5f);
  EXPECT_EQ(f.take_cues(), std::vector<Cue>{Cue::LowInk});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CataclysmBanner,
    ::testing::Values(CataclysmCase{"OwnTeam", true, 0, "CATACLYSM DEPLOYED"},
                      CataclysmCase{"OtherTeam", true, 1, "WARNING  -  CATACLYSM INCOMING"},
                      CataclysmCase{"NoLocalChampion", false, 0, "WARNING  -  CATACLYSM INCOMING"}),
    [](const auto& info) { return std::string(info.param.name); });

// No champion is added, so the wall has to come from the event alone.
TEST(Ability, BuildsTheBarrierWallOnEveryPeer) {
  EventConsumerFixture f;
  f.receive(net::Ability{{3.0f, 0.0f, -4.0f}, true, 1, 6.0f, 4.0f});
  f.step();
  eng::Query<const devices::Barrier&> walls(f.app().world(), {});
  // The checks inside the loop would pass unseen if no wall existed, so the count has to prove
  // that there was exactly one.
  int count = 0;
  for (auto [entity, wall] : walls) {
    ++count;
    EXPECT_EQ(wall.position, glm::vec3(3.0f, 0.0f, -4.0f));
    EXPECT_TRUE(wall.axis_z);
    EXPECT_EQ(wall.team, 1);
  }
  EXPECT_EQ(count, 1);
}

// --- cores, pings, loadouts ---------------------------------------------------------------------

TEST(Core, EnemyCoreScoresOnceAndAnOwnCoreIsDenied) {
  EventConsumerFixture f(modes::GameMode::Harvest);
  f.add(ControllerKind::Local, 0, 0);
  f.add(ControllerKind::Bot, 1, 1);
  f.add(ControllerKind::Bot, 2, 0);
  auto& mode = f.resource<modes::ModeState>();
  modes::drop_core(mode, 1 * 65536 + 1, glm::vec3{1.0f}, 1);
  modes::drop_core(mode, 2 * 65536 + 1, glm::vec3{2.0f}, 0);
  modes::drop_core(mode, 1 * 65536 + 2, glm::vec3{3.0f}, 1);
  // The same pick-up arrives twice, as it can when events are repeated. The second must change
  // nothing: one point, one objective and one beep.
  f.receive(net::Core{1 * 65536 + 1, 0});
  f.receive(net::Core{1 * 65536 + 1, 0});
  f.step();
  EXPECT_EQ(mode.scores, (std::array<float, 2>{1.0f, 0.0f}));
  // Fatal, as the next lines index both cores. The remaining ones keep the order in which they
  // were dropped.
  ASSERT_EQ(mode.cores.size(), 2u);
  EXPECT_EQ(mode.cores[0].id, 2u * 65536 + 1);
  EXPECT_EQ(mode.cores[1].id, 1u * 65536 + 2);
  EXPECT_EQ(f.resource<sim::MatchXp>().objectives, 1u);
  EXPECT_EQ(f.resource<ui::KillFeed>().banner->text, "CORE HARVESTED");
  EXPECT_EQ(f.take_cues(), std::vector<Cue>{Cue::Beep});

  // Slot 0 and slot 2 are both on team 0, so this core is the collector's own. It leaves the field
  // without a point.
  f.receive(net::Core{2 * 65536 + 1, 0});
  f.step();
  EXPECT_EQ(mode.scores, (std::array<float, 2>{1.0f, 0.0f}));
  EXPECT_EQ(f.resource<ui::KillFeed>().banner->text, "CORE DENIED");
  EXPECT_EQ(f.resource<ui::KillFeed>().banner->seconds_left, 1.6f);
  EXPECT_EQ(mode.cores.size(), 1u);
}

TEST(Core, ABotPickUpScoresWithoutBannerAndNoneScoresAfterTheBuzzer) {
  EventConsumerFixture f(modes::GameMode::Harvest);
  f.add(ControllerKind::Bot, 1, 1);
  f.add(ControllerKind::Bot, 2, 0);
  // No core was dropped in this test, yet the pick-up scores, so the points rest on the slot in
  // the id and not on the list of cores lying about.
  f.receive(net::Core{1 * 65536 + 1, 2});
  f.receive(net::Core{9 * 65536 + 1, 2});  // no champion in slot 9: ignored, not collected
  f.step();
  auto& mode = f.resource<modes::ModeState>();
  EXPECT_EQ(mode.scores[0], 1.0f);
  // An ignored id must stay out of the collected set, which would otherwise treat it as already
  // taken.
  EXPECT_FALSE(mode.collected_ids.contains(9 * 65536 + 1));
  EXPECT_FALSE(f.resource<ui::KillFeed>().banner.has_value());
  EXPECT_EQ(f.resource<sim::MatchXp>().objectives, 0u);
  // Set by hand so that the next pick-up falls after the end of the match. It is still recorded as
  // collected, but the score stays at 1.
  f.resource<sim::MatchClock>().phase = sim::MatchPhase::Finished;
  f.receive(net::Core{1 * 65536 + 2, 2});
  f.step();
  EXPECT_EQ(mode.scores[0], 1.0f);
  EXPECT_TRUE(mode.collected_ids.contains(1 * 65536 + 2));
}

// Drawing, text and sound depend on the addressed team, while the bots' stimuli take both pings.
TEST(Ping, ShownOnlyToTheAddressedTeamButAlwaysToTheBots) {
  EventConsumerFixture f;
  f.add(ControllerKind::Local, 0, 0);
  f.add(ControllerKind::Bot, 2, 0);
  // The sender is on team 0 but addresses team 1. The local player on team 0 must see nothing,
  // which shows that the addressed team counts and not the sender's.
  f.receive(net::Ping{2, 1, callouts::PingKind::Enemy, {0.0f, 0.0f, 0.0f}});
  f.step();
  EXPECT_TRUE(f.resource<callouts::Pings>().active.empty());
  EXPECT_TRUE(f.take_cues().empty());
  f.receive(net::Ping{2, 0, callouts::PingKind::Push, {0.0f, 3.0f, 0.0f}});
  f.step();
  const auto& pings = f.resource<callouts::Pings>();
  ASSERT_EQ(pings.active.size(), 1u);
  EXPECT_EQ(pings.active[0].slot, 2);
  ASSERT_EQ(pings.lines.size(), 1u);
  // Slot 2 is shown as Champion 3, since names count from one.
  EXPECT_EQ(pings.lines[0].text, "Champion 3: Push Mid.");
  EXPECT_EQ(f.take_cues(), std::vector<Cue>{Cue::Ping});
  // Includes the first ping, the one the local player never saw.
  EXPECT_EQ(f.resource<bots::Stimuli>().pings.size(), 2u);
}

TEST(LoadoutChange, OnlyRemoteChampionsTakeTheRowsAndKeepTheirPerkFlags) {
  EventConsumerFixture f;
  f.add(ControllerKind::Local, 0, 0);
  f.add(ControllerKind::Remote, 1, 1).stats.perks.flags = 0x0104;
  // The local champion owns its loadout, so this event must leave its primary at row 0.
  f.receive(net::LoadoutChange{0, 7, 7, 7});
  f.receive(net::LoadoutChange{1, 45, 20, 15});
  f.step();
  EXPECT_EQ(f.champion(0).primary, 0);
  // Row numbers past the end of a table wrap round instead of being refused: 45, 20 and 15 become
  // 5, 2 and 1.
  const sim::Champion& remote = f.champion(1);
  EXPECT_EQ(remote.primary, 5) << "rows are reduced modulo each table";
  EXPECT_EQ(remote.loadout_primary, 5);
  EXPECT_EQ(remote.secondary, 2);
  EXPECT_EQ(remote.special, 1);
  catalogue::LoadoutStats expected = catalogue::plain_loadout_stats({5, 2, 1});
  // The event carries rows only. The flags must be carried over from the old stats, or rebuilding
  // the stats from the new rows would lose them.
  expected.perks.flags = 0x0104;
  EXPECT_EQ(remote.stats, expected);
}

// The event gives a slot, a team and a spawn point. Nobody is in slot 3 here, and the point is
// still remembered under team 1.
TEST(Spawned, RemembersTheUsedPointForTheTeam) {
  EventConsumerFixture f;
  f.receive(net::Spawned{3, 1, 17});
  f.step();
  const auto& used = f.resource<spawns::SpawnMemory>().used_points;
  EXPECT_TRUE(used[0].empty());
  ASSERT_EQ(used[1].size(), 1u);
  EXPECT_EQ(used[1][0].spawn_index, 17);
}

// --- malformed events ---------------------------------------------------------------------------

struct MalformedCase {
  const char* name;
  net::SimEvent event;
};

class MalformedEvent : public ::testing::TestWithParam<MalformedCase> {};

// One local player and one bot stand in the slots that the table's events name, so an event that
// slipped through would find a target. The checks then go through each kind of effect: champions,
// raised events, sounds, paint, bot stimuli, spawn memory, feed, reveals and walls.
TEST_P(MalformedEvent, IsDroppedWithoutEffect) {
  EventConsumerFixture f(modes::GameMode::Harvest);
  f.add(ControllerKind::Local, 0, 0);
  f.add(ControllerKind::Bot, 1, 1);
  f.receive(GetParam().event);
  f.step();
  for (std::uint8_t slot : {0, 1}) {
    const sim::Champion& c = f.champion(slot);
    EXPECT_EQ(c.health, 100.0f);
    EXPECT_EQ(c.ink, 100.0f);
    EXPECT_EQ(c.armour, 0.0f);
    // One sum covers five timers, since a single one that was set would lift it above 0.
    EXPECT_EQ(c.marked + c.blinded + c.slowed + c.emp + c.overclock, 0.0f);
    EXPECT_FALSE(c.knocked_out);
    EXPECT_EQ(c.downs + c.knockouts, 0);
  }
  // Catches a dropped event that still raised another one on the way.
  EXPECT_TRUE(f.resource<net::EventBus>().local.empty());
  EXPECT_TRUE(f.resource<audio::SfxQueue>().requests.empty());
  EXPECT_EQ(f.resource<paint::PaintGrid>().floor_counts, (std::array<std::uint32_t, 2>{0, 0}));
  const bots::Stimuli& stimuli = f.resource<bots::Stimuli>();
  EXPECT_TRUE(stimuli.hits.empty() && stimuli.knockouts.empty() && stimuli.pings.empty());
  const spawns::SpawnMemory& memory = f.resource<spawns::SpawnMemory>();
  EXPECT_TRUE(memory.used_points[0].empty() && memory.used_points[1].empty());
  EXPECT_TRUE(f.resource<ui::KillFeed>().entries.empty());
  EXPECT_FALSE(f.resource<ui::KillFeed>().banner.has_value());
  EXPECT_EQ(f.resource<abilities::Intel>().reveal, (std::array<float, 2>{}));
  eng::Query<const devices::Barrier&> walls(f.app().world(), {});
  // An empty query starts at its end, so this says that no wall was built.
  EXPECT_EQ(walls.begin() == walls.end(), true);
}

using SK = catalogue::SlotKind;
// Each case spoils one field and keeps the others plausible, so a missing check on that field
// makes its own case fail. NaN has cases of its own because comparisons such as less-than are
// false for it, and a plain range test could let it through. The casts make enum values by number,
// as they would arrive from another machine.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedEvent,
    ::testing::Values(
        MalformedCase{"SpawnedTeam2", net::Spawned{0, 2, 3}},
        MalformedCase{"SplatTeam7", paint::PaintSplat{0, 0, 0, 300, 7, 0, 0}},
        MalformedCase{"HitSource3", net::Hit{1, 0, 30.0f, static_cast<SK>(3), false}},
        MalformedCase{"HitDamageNaN", net::Hit{1, 0, NaN, SK::Primary, false}},
        MalformedCase{"HitDamageInf", net::Hit{1, 0, Inf, SK::Primary, true}},
        MalformedCase{"KnockoutSource9", net::Knockout{1, 0, static_cast<SK>(9)}},
        MalformedCase{"StatusKind3", net::Status{1, static_cast<net::StatusKind>(3), 2.0f}},
        MalformedCase{"StatusNaN", net::Status{1, net::StatusKind::Marked, NaN}},
        MalformedCase{"TeamEffectTeam2",
                      net::TeamEffect{2, net::TeamEffectKind::Armor, 5.0f, 50.0f}},
        MalformedCase{"TeamEffectKind4",
                      net::TeamEffect{1, static_cast<net::TeamEffectKind>(4), 5.0f, 0.0f}},
        MalformedCase{"TeamEffectDurationNaN",
                      net::TeamEffect{1, net::TeamEffectKind::Emp, NaN, 0.0f}},
        MalformedCase{"TeamEffectPowerInf",
                      net::TeamEffect{1, net::TeamEffectKind::Armor, 5.0f, -Inf}},
        MalformedCase{"ReconTeam255", net::TeamEffect{255, net::TeamEffectKind::Recon, 5.0f, 0.0f}},
        MalformedCase{"CataclysmTeam3", net::Cataclysm{3}},
        MalformedCase{"AbilityTeam2", net::Ability{{0.0f, 0.0f, 0.0f}, false, 2, 5.0f, 4.0f}},
        MalformedCase{"AbilityPositionNaN", net::Ability{{NaN, 0.0f, 0.0f}, false, 0, 5.0f, 4.0f}},
        MalformedCase{"AbilityLifeInf", net::Ability{{0.0f, 0.0f, 0.0f}, false, 0, Inf, 4.0f}},
        MalformedCase{"PingTeam2", net::Ping{1, 2, callouts::PingKind::Enemy, {0.0f, 0.0f, 0.0f}}},
        MalformedCase{"PingKind6",
                      net::Ping{1, 0, static_cast<callouts::PingKind>(6), {0.0f, 0.0f, 0.0f}}},
        MalformedCase{"PingPositionInf",
                      net::Ping{1, 0, callouts::PingKind::Push, {0.0f, Inf, 0.0f}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The bad hit goes first, so a consumer that gave up on it would leave health at 100. If the NaN
// were applied, health would become NaN and could not equal 90.
TEST(MalformedEvent, OneBadEventDoesNotStopTheOthers) {
  EventConsumerFixture f;
  f.add(ControllerKind::Bot, 1, 1);
  f.add(ControllerKind::Bot, 2, 0);
  f.receive(net::Hit{1, 2, NaN, SK::Primary, false});
  f.receive(net::Hit{1, 2, 10.0f, SK::Primary, false});
  f.step();
  EXPECT_EQ(f.champion(1).health, 90.0f);
}

}  // namespace
}  // namespace quillmere::events
