// Knock-outs through the event consumer: the chain from the fatal hit to the next frame's
// consequences, the step order, credit and assists, Knockout points and Harvest cores.
#include "events/knockout.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/event_consumer_fixture.hpp"

namespace quillmere::events {
namespace {

using testing::EventConsumerFixture;
using Cue = audio::SoundCue;
using SK = catalogue::SlotKind;

// Two frames are needed because a step handles the hit and only queues what follows from it: the
// first step takes slot 1 down (20 health against 25 damage) and pushes three events, and the
// second step consumes them. The checks between the steps hold down that split, so a consumer that
// applied its own pushed events at once would fail at the downs check.
TEST(KnockoutChain, TheFatalHitPushesKnockoutSplatAndPingAppliedNextFrame) {
  EventConsumerFixture f;
  f.add(ControllerKind::Local, 0, 0).position = glm::vec3{1.0f, 0.0f, 2.0f};
  f.add(ControllerKind::Bot, 1, 1).health = 20.0f;
  f.champion(1).position = glm::vec3{4.0f, 0.0f, 2.0f};
  f.receive(net::Hit{1, 0, 25.0f, SK::Primary, false});
  f.step();

  EXPECT_TRUE(f.champion(1).knocked_out);
  EXPECT_FLOAT_EQ(f.champion(1).respawn_timer, 3.5f);
  EXPECT_EQ(f.champion(1).downs, 0) << "the knock-out itself waits for the next frame";
  // The references taken from this list point into the bus, and the second step empties it, so
  // everything about the queued events has to be read before that step.
  const auto& local = f.resource<net::EventBus>().local;
  ASSERT_EQ(local.size(), 3u);
  const auto& ko = std::get<net::Knockout>(local[0]);
  EXPECT_EQ(ko.victim, 1);
  EXPECT_EQ(ko.attacker, 0);
  // The splat lies where the victim stood but belongs to the attacker's team. Coordinates are in
  // hundredths, so the victim's x of 4.0 becomes 400, while the attacker's would have been 100.
  const auto& splat = std::get<paint::PaintSplat>(local[1]);
  EXPECT_EQ(splat.radius, 240);
  EXPECT_EQ(splat.team, 0);
  EXPECT_EQ(splat.x, 400);
  EXPECT_EQ(splat.stamp, (30000u << 4) | 0u);
  EXPECT_EQ(splat.seed, 1 * 31 + 0);
  // The victim is the sender, and the position is that of its attacker: the ping tells the
  // victim's team where the shot came from.
  const auto& ping = std::get<net::Ping>(local[2]);
  EXPECT_EQ(ping.sender, 1);
  EXPECT_EQ(ping.team, 1);
  EXPECT_EQ(ping.kind, callouts::PingKind::Enemy);
  EXPECT_EQ(ping.position, glm::vec3(1.0f, 0.0f, 2.0f));
  EXPECT_EQ(f.resource<net::EventBus>().outgoing.size(), 3u) << "peers hear of it too";
  EXPECT_TRUE(f.resource<ui::KillFeed>().entries.empty());
  // The cues of the hit frame are dropped here so that the list compared after the second step
  // holds that frame's cues alone.
  f.take_cues();

  f.step();
  EXPECT_EQ(f.champion(1).downs, 1);
  EXPECT_EQ(f.champion(0).knockouts, 1);
  const ui::KillFeed& feed = f.resource<ui::KillFeed>();
  ASSERT_EQ(feed.entries.size(), 1u);
  EXPECT_EQ(feed.entries[0].killer, "Champion 1");
  EXPECT_EQ(feed.entries[0].victim, "Champion 2");
  EXPECT_EQ(feed.entries[0].seconds_left, 5.0f);
  EXPECT_EQ(feed.banner->text, "KNOCKOUT  -  Champion 2   +100 XP");
  EXPECT_EQ(feed.banner->seconds_left, 2.2f);
  // The counters are indexed by the slot kind that made the knock-out; a primary lands in the
  // first one.
  EXPECT_EQ(f.resource<sim::MatchXp>().knockouts, (std::array<std::uint32_t, 3>{1, 0, 0}));
  EXPECT_EQ(f.resource<modes::ModeState>().scores, (std::array<float, 2>{1.0f, 0.0f}));
  // Order matters in this comparison. Ko and Cheer come from the knock-out, the first event in the
  // queue, and Splat from the paint event behind it.
  EXPECT_EQ(f.take_cues(), (std::vector<Cue>{Cue::Ko, Cue::Cheer, Cue::Splat}));
  EXPECT_FLOAT_EQ(f.resource<stadium::CrowdMood>().value, 0.75f);
  // The pair is victim first, then attacker, as in the event itself.
  EXPECT_EQ(f.resource<bots::Stimuli>().knockouts, (std::vector<bots::SlotPair>{{1, 0}}));
  EXPECT_EQ(f.resource<bots::Stimuli>().pings.size(), 1u);
  EXPECT_TRUE(f.resource<callouts::Pings>().active.empty()) << "the ping is for the victim's team";
  // The queued splat has really been painted by now, on the floor count of the attacker's team.
  EXPECT_GT(f.resource<paint::PaintGrid>().floor_counts[0], 0u);
  EXPECT_TRUE(f.resource<net::EventBus>().local.empty());
}

// The camper is the attacker, slot 2, with a held time of 20. Its knock-out adds a fourth event, a
// status aimed at itself, after the usual knock-out, splat and ping; standing in a zone suppresses
// only that fourth one.
TEST(KnockoutChain, CamperOutsideEveryZoneIsMarkedAndOneInAZoneIsNot) {
  for (const bool in_zone : {false, true}) {
    EventConsumerFixture f(modes::GameMode::Outposts);
    const glm::vec3 zone = f.resource<modes::ModeState>().zones[0].position;
    sim::Champion& camper = f.add(ControllerKind::Bot, 2, 0);
    camper.held_time = 20.0f;
    // An offset of 2.9 from the zone's centre still counts as inside, while the other spot lies
    // outside every zone of this mode.
    camper.position = in_zone ? zone + glm::vec3{2.9f, 0.0f, 0.0f} : glm::vec3{5.0f, 0.0f, 12.0f};
    f.add(ControllerKind::Bot, 1, 1).health = 1.0f;
    f.receive(net::Hit{1, 2, 10.0f, SK::Primary, false});
    f.step();
    const auto& local = f.resource<net::EventBus>().local;
    ASSERT_EQ(local.size(), in_zone ? 3u : 4u);
    if (!in_zone) {
      const auto& mark = std::get<net::Status>(local[3]);
      EXPECT_EQ(mark.target, 2);
      EXPECT_EQ(mark.duration, 5.0f);
    }
  }
}

// A received knock-out is applied in the very step that reads it, with no hit before it. The
// victim therefore has to be taken down here as well, and its running states cleared, instead of
// relying on the hit to have done so.
TEST(Knockout, VictimGoesDownWithItsPerkConsequences) {
  EventConsumerFixture f(modes::GameMode::PaintControl);
  sim::Champion& v = f.add(ControllerKind::Bot, 3, 1);
  v.meter = 0.8f;
  v.stats.perks.meter_kept = 0.5f;
  v.stats.perks.respawn = 0.8f;
  v.stats.perks.flags = catalogue::perk_flag(catalogue::PerkFlag::GrenadeOnKnockout) |
                        catalogue::perk_flag(catalogue::PerkFlag::MarkKnocker);
  v.submerged = v.swimming = true;
  v.active_special = 5;
  v.special_left = 3.0f;
  v.shield_time = 1.0f;
  f.add(ControllerKind::Bot, 4, 0);
  f.receive(net::Knockout{3, 4, SK::Special});
  f.step();
  const sim::Champion& down = f.champion(3);
  EXPECT_TRUE(down.knocked_out);
  EXPECT_EQ(down.alive_time, 0.0f);
  // The perk scales the wait: 5 seconds times 0.8 gives 4.
  EXPECT_FLOAT_EQ(down.respawn_timer, 4.0f);
  // Half of the meter is kept, so 0.8 becomes 0.4.
  EXPECT_FLOAT_EQ(down.meter, 0.4f);
  EXPECT_FALSE(down.submerged || down.swimming);
  EXPECT_EQ(down.active_special, sim::NO_SPECIAL);
  EXPECT_EQ(down.special_left + down.shield_time, 0.0f);
  EXPECT_TRUE(down.ko_blast);
  const auto& local = f.resource<net::EventBus>().local;
  // The only event pushed is the mark on the knocker, slot 4. The splat and the ping belong to the
  // fatal hit, which this test never sends.
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(std::get<net::Status>(local[0]).target, 4);
  EXPECT_EQ(std::get<net::Status>(local[0]).duration, 6.0f);
  EXPECT_EQ(f.resource<modes::ModeState>().scores, (std::array<float, 2>{}));
}

// Both champions are remote, so this side updates the shared record (down, knock-out count, feed)
// but leaves owner decisions alone: no blast, no mark pushed, and no meter gain for the attacker,
// whose 0.5 stays as it was.
TEST(Knockout, RemoteVictimGoesDownButItsPeerKeepsItsGrenadeAndVendetta) {
  EventConsumerFixture f;
  f.add(ControllerKind::Remote, 3, 1).stats.perks.flags =
      catalogue::perk_flag(catalogue::PerkFlag::GrenadeOnKnockout) |
      catalogue::perk_flag(catalogue::PerkFlag::MarkKnocker);
  f.add(ControllerKind::Remote, 4, 0).meter = 0.5f;
  f.receive(net::Knockout{3, 4, SK::Primary});
  f.step();
  EXPECT_TRUE(f.champion(3).knocked_out);
  EXPECT_FALSE(f.champion(3).ko_blast);
  EXPECT_EQ(f.champion(4).knockouts, 1);
  EXPECT_EQ(f.champion(4).meter, 0.5f);
  EXPECT_TRUE(f.resource<net::EventBus>().local.empty());
  EXPECT_EQ(f.resource<ui::KillFeed>().entries.size(), 1u);
}

// One time alive at the knock-out and how many quick knock-outs the spawn memory should then hold
// for the victim's team.
struct QuickCase {
  const char* name;
  float alive_time;
  std::size_t quick;
};

class QuickKnockout : public ::testing::TestWithParam<QuickCase> {};

// The knock-out resets the time alive, so the spawn memory must be fed first. If the reset came
// earlier, the six-second case would read zero and be counted as quick too.
TEST_P(QuickKnockout, ReadsTimeAliveBeforeItIsZeroed) {
  EventConsumerFixture f;
  f.add(ControllerKind::Bot, 3, 1).alive_time = GetParam().alive_time;
  f.add(ControllerKind::Bot, 4, 0);
  f.receive(net::Knockout{3, 4, SK::Primary});
  f.step();
  const spawns::SpawnMemory& memory = f.resource<spawns::SpawnMemory>();
  ASSERT_EQ(memory.knockout_spots[1].size(), 1u);
  // The victim was given no position here, so this is where the fixture places slot 3.
  EXPECT_EQ(memory.knockout_spots[1][0].position, glm::vec3(6.0f, 0.0f, 0.0f));
  EXPECT_EQ(memory.quick_knockouts[1].size(), GetParam().quick);
  EXPECT_TRUE(memory.quick_knockouts[0].empty());
  EXPECT_EQ(f.champion(3).alive_time, 0.0f);
}

// The last argument names each case; googletest accepts only unique names made of letters, digits
// and underscores, so a new case needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Cases, QuickKnockout,
                         ::testing::Values(QuickCase{"AfterOneAndAHalfSeconds", 1.5f, 1},
                                           QuickCase{"AfterSixSeconds", 6.0f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row lists the attacker's perk flags and the meter, ink and cooldown expected afterwards.
// The first row is the baseline with no perks: 0.12 meter, other values untouched. The
// special-wait perk adds 0.10 on top, giving 0.22, and the ink and cooldown perks change nothing
// but their own value.
TEST(Knockout, AttackerCreditFollowsItsPerks) {
  struct Case {
    catalogue::PerkFlags flags;
    float meter;
    float ink;
    float secondary_cooldown;
  };
  const Case cases[] = {
      {0, 0.12f, 30.0f, 4.0f},
      {catalogue::perk_flag(catalogue::PerkFlag::KoRefillsInk), 0.12f, 100.0f, 4.0f},
      {catalogue::perk_flag(catalogue::PerkFlag::KoRefillsInk) |
           catalogue::perk_flag(catalogue::PerkFlag::KoCutsSpecialWait),
       0.22f, 100.0f, 4.0f},
      {catalogue::perk_flag(catalogue::PerkFlag::KoResetsSecondary), 0.12f, 30.0f, 0.0f},
  };
  for (const Case& tc : cases) {
    EventConsumerFixture f;
    f.add(ControllerKind::Bot, 3, 1);
    sim::Champion& a = f.add(ControllerKind::Bot, 4, 0);
    a.stats.perks.flags = tc.flags;
    // Fill rate and meter cost are both set to 1 so that the expected meter is the plain gain.
    a.stats.perks.meter_fill = 1.0f;
    a.stats.special.meter_cost = 1.0f;
    a.ink = 30.0f;
    a.secondary_cooldown = 4.0f;
    f.receive(net::Knockout{3, 4, SK::Primary});
    f.step();
    EXPECT_FLOAT_EQ(f.champion(4).meter, tc.meter) << tc.flags;
    EXPECT_EQ(f.champion(4).ink, tc.ink) << tc.flags;
    EXPECT_EQ(f.champion(4).secondary_cooldown, tc.secondary_cooldown) << tc.flags;
  }
}

// An assist needs three things: the local player damaged the victim earlier, someone else finished
// it, and that someone is on the local player's team. The damage flag is used up by the knock-out,
// so it cannot earn a second assist on the victim's next life.
TEST(Knockout, AssistWhenATeammateFinishesWhatTheLocalPlayerDamaged) {
  EventConsumerFixture f;
  f.add(ControllerKind::Local, 0, 0);
  f.add(ControllerKind::Bot, 2, 0);
  f.add(ControllerKind::Bot, 5, 1);
  f.resource<sim::MatchXp>().damaged_by_local[5] = true;
  f.receive(net::Knockout{5, 2, SK::Secondary});
  f.step();
  const sim::MatchXp& xp = f.resource<sim::MatchXp>();
  EXPECT_EQ(xp.assists, 1u);
  EXPECT_FALSE(xp.damaged_by_local[5]);
  EXPECT_EQ(xp.knockouts, (std::array<std::uint32_t, 3>{}));
  EXPECT_FALSE(f.resource<ui::KillFeed>().banner.has_value()) << "banners are the local player's";
}

// The damage flag is set as in the assist case, but the local player is the attacker, so the flag
// is cleared without an assist and the secondary's counter, the second, goes up instead.
TEST(Knockout, OwnKnockoutCountsBySourceAndIsNoAssist) {
  EventConsumerFixture f;
  f.add(ControllerKind::Local, 0, 0);
  f.add(ControllerKind::Bot, 5, 1);
  f.resource<sim::MatchXp>().damaged_by_local[5] = true;
  f.receive(net::Knockout{5, 0, SK::Secondary});
  f.step();
  const sim::MatchXp& xp = f.resource<sim::MatchXp>();
  EXPECT_EQ(xp.assists, 0u);
  EXPECT_FALSE(xp.damaged_by_local[5]);
  EXPECT_EQ(xp.knockouts, (std::array<std::uint32_t, 3>{0, 1, 0}));
}

// Victim and attacker are the same slot, so one champion receives both the down and the knock-out
// credit. The score stays at zero because the attacker is on the victim's own team.
TEST(Knockout, SelfKnockoutCreditsTheVictimAndScoresNothing) {
  EventConsumerFixture f;
  f.add(ControllerKind::Bot, 3, 1);
  f.receive(net::Knockout{3, 3, SK::Secondary});
  f.step();
  EXPECT_EQ(f.champion(3).downs, 1);
  EXPECT_EQ(f.champion(3).knockouts, 1);
  EXPECT_EQ(f.resource<modes::ModeState>().scores, (std::array<float, 2>{}));
  EXPECT_EQ(f.resource<ui::KillFeed>().entries.size(), 1u);
}

// No champion has slot 7. Whatever needs the victim's data, such as its feed entry or its core, is
// skipped, while the steps that need only the event still run. Harvest is chosen because a known
// victim would have dropped a core there.
TEST(Knockout, UnknownVictimStillReachesBotsCuesAndCrowd) {
  EventConsumerFixture f(modes::GameMode::Harvest);
  f.add(ControllerKind::Bot, 4, 0);
  f.receive(net::Knockout{7, 4, SK::Primary});
  f.step();
  EXPECT_EQ(f.resource<bots::Stimuli>().knockouts.size(), 1u);
  EXPECT_EQ(f.take_cues(), (std::vector<Cue>{Cue::Ko, Cue::Cheer}));
  EXPECT_FLOAT_EQ(f.resource<stadium::CrowdMood>().value, 0.75f);
  EXPECT_EQ(f.champion(4).knockouts, 1);
  EXPECT_TRUE(f.resource<ui::KillFeed>().entries.empty());
  EXPECT_TRUE(f.resource<modes::ModeState>().cores.empty());
}

// One match situation and the score expected for the attacker's team after a single knock-out.
struct ScoreCase {
  const char* name;
  modes::GameMode mode;
  sim::MatchPhase phase;
  bool force_end;
  std::uint8_t attacker_team;
  float score;
};

class KnockoutScore : public ::testing::TestWithParam<ScoreCase> {};

// The victim is on team 1 throughout, so an attacker team of 1 makes the knock-out a friendly one.
// Every other case differs from the scoring one in a single condition, which shows that each
// condition blocks the point by itself, including a forced end while the phase is still Playing.
TEST_P(KnockoutScore, OnlyEnemyKnockoutsInPlayOfTheKnockoutModeScore) {
  const ScoreCase& tc = GetParam();
  EventConsumerFixture f(tc.mode);
  f.resource<sim::MatchClock>().phase = tc.phase;
  f.resource<sim::MatchClock>().force_end = tc.force_end;
  f.add(ControllerKind::Bot, 3, 1);
  f.add(ControllerKind::Bot, 4, tc.attacker_team);
  f.receive(net::Knockout{3, 4, SK::Primary});
  f.step();
  EXPECT_EQ(f.resource<modes::ModeState>().scores[tc.attacker_team], tc.score);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnockoutScore,
                         ::testing::Values(ScoreCase{"Playing", modes::GameMode::Knockout,
                                                     sim::MatchPhase::Playing, false, 0, 1.0f},
                                           ScoreCase{"AfterBuzzer", modes::GameMode::Knockout,
                                                     sim::MatchPhase::Finished, false, 0, 0.0f},
                                           ScoreCase{"Countdown", modes::GameMode::Knockout,
                                                     sim::MatchPhase::Countdown, false, 0, 0.0f},
                                           ScoreCase{"ForceEnd", modes::GameMode::Knockout,
                                                     sim::MatchPhase::Playing, true, 0, 0.0f},
                                           ScoreCase{"TeamKnockout", modes::GameMode::Knockout,
                                                     sim::MatchPhase::Playing, false, 1, 0.0f},
                                           ScoreCase{"OtherMode", modes::GameMode::Hotspot,
                                                     sim::MatchPhase::Playing, false, 0, 0.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// The core id joins the victim's slot and its count of downs: slot 3 gives 196609 for the first
// and 196610 for the second. The count must therefore go up before the id is made, or repeated
// knock-outs would not get the ids expected here.
TEST(Knockout, EachKnockoutOfAVictimDropsADistinctCoreOnlyInHarvest) {
  for (const modes::GameMode mode : {modes::GameMode::Harvest, modes::GameMode::Knockout}) {
    EventConsumerFixture f(mode);
    f.add(ControllerKind::Bot, 3, 1);
    f.add(ControllerKind::Bot, 4, 0);
    f.receive(net::Knockout{3, 4, SK::Primary});
    f.step();
    // The victim is stood up by hand, in place of waiting out its respawn timer, so that the
    // second knock-out finds it in play.
    f.champion(3).knocked_out = false;
    f.receive(net::Knockout{3, 4, SK::Primary});
    f.step();
    const auto& cores = f.resource<modes::ModeState>().cores;
    if (mode != modes::GameMode::Harvest) {
      EXPECT_TRUE(cores.empty());
      continue;
    }
    ASSERT_EQ(cores.size(), 2u);
    EXPECT_EQ(cores[0].id, 3u * 65536 + 1);
    EXPECT_EQ(cores[1].id, 3u * 65536 + 2);
    EXPECT_EQ(cores[0].team, 1);
    EXPECT_EQ(cores[0].position, glm::vec3(6.0f, 0.0f, 0.0f));
  }
}

// Two hits of 60 bring the local player down in the first step, and the second step applies the
// queued knock-out and builds the recap from the damage logged so far. The log is then emptied, so
// the next recap starts afresh.
TEST(Knockout, LocalVictimGetsTheRecap) {
  EventConsumerFixture f;
  sim::Champion& me = f.add(ControllerKind::Local, 0, 0);
  me.position = glm::vec3{0.0f, 0.0f, 20.0f};
  f.add(ControllerKind::Bot, 3, 1).position = glm::vec3{3.0f, 0.0f, 0.0f};
  f.champion(3).health = 64.0f;
  f.resource<deathcam::DeathRecap>().damage_dealt[3] = 35.0f;
  f.receive(net::Hit{0, 3, 60.0f, SK::Primary, false});
  f.receive(net::Hit{0, 3, 60.0f, SK::Primary, false});
  f.step(2);
  const deathcam::DeathRecap& recap = f.resource<deathcam::DeathRecap>();
  ASSERT_TRUE(recap.recap.has_value());
  const std::string weapon{catalogue::PRIMARIES[3].name};
  // Names count from one, so slot 3 reads as Champion 4. The distance from (0, 20) to (3, 0) is
  // about 20.2, shown as 20 m.
  EXPECT_EQ(recap.recap->headline, "Champion 4   " + weapon + "   20 m   Mid");
  // The two hits are merged into one line with their count and total, and the second line comes
  // from the damage dealt to the killer's slot, set to 35 above.
  EXPECT_EQ(recap.recap->detail,
            "Champion 4   " + weapon + " x2   120 damage\nYou dealt 35 to them");
  EXPECT_TRUE(recap.has_killer);
  EXPECT_EQ(recap.killer_slot, 3);
  EXPECT_EQ(recap.killer_health, 64.0f);
  EXPECT_TRUE(recap.damage_log.empty());
}

// Each champion becomes one 32-bit word: slot in the lowest byte, then primary, secondary and
// special, so a value above 255 would spill into its neighbour. The primary comes from the loadout
// field (39), not from the other primary field (1). The second champion has only its slot set and
// packs to 7.
TEST(CollectLoadouts, PacksEveryChampionInQueryOrder) {
  sim::Champion a;
  a.slot = 2;
  a.loadout_primary = 39;
  a.primary = 1;
  a.secondary = 17;
  a.special = 13;
  sim::Champion b;
  b.slot = 7;
  sim::Champion* list[] = {&a, &b};
  EXPECT_EQ(collect_loadouts(list),
            (std::vector<std::uint32_t>{2u + 256u * 39 + 65536u * 17 + 16777216u * 13, 7u}));
}

}  // namespace
}  // namespace quillmere::events
