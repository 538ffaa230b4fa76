// Match start: the spawn line, the per-match resets, the launch options it obeys and the
// event lists it empties.
#include "sim/match_start.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "abilities/intel.hpp"
#include "callouts/pings.hpp"
#include "eng/transform/transform.hpp"
#include "modes/mode_state.hpp"
#include "profile/loadout_resolution.hpp"
#include "shared/death_recap.hpp"
#include "shared/event_bus.hpp"
#include "shared/map_view.hpp"
#include "shared/paused.hpp"
#include "sim/match_xp.hpp"
#include "support/match_runner.hpp"
#include "ui/kill_feed.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::sim {
namespace {

using testing::MatchRunner;
using testing::practice_setup;

// Checks what entering a match does to the world: who is spawned and where, which resources are
// cleared, and which launch options are obeyed. Each case builds a runner from a set-up, writes
// any options or leftover state before asking for AppState::Match, lets the transition happen,
// then reads the champions and resources back. The order matters, because match start can only see
// what was in place before it ran. Two cases about event lists and resets run a single schedule in
// place of a whole frame, so later systems cannot hide the result.
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;

// Searches by slot number, so a test need not rely on the order in which champions are listed. The
// pointer refers into the vector passed in, so callers keep that vector in a local for as long as
// they use the result. A slot that was not spawned gives null.
const Champion* in_slot(const std::vector<Champion>& champions, std::uint8_t slot) {
  for (const Champion& c : champions) {
    if (c.slot == slot) return &c;
  }
  return nullptr;
}

// The slot number decides everything about the spawn: its parity is the team and half of it,
// rounded down, is the place in the line. Slot 5 is team 1, index 2, so it stands at x 31 and z
// -1.3.
TEST(StartMatch, EightChampionsStandOnTheSpawnLines) {
  MatchRunner runner(practice_setup(modes::GameMode::PaintControl, 180.0f));
  runner.request(AppState::Match);
  runner.step(2);
  const std::vector<Champion> champions = runner.champions();
  ASSERT_EQ(champions.size(), 8u);
  const float team0_z[] = {-3.9f, -1.3f, 1.3f, 3.9f};
  // Team 1 runs along z the opposite way, so champions with the same index stand point-mirrored
  // through the centre: index 0 is at (-31, -3.9) for one team and (31, 3.9) for the other.
  const float team1_z[] = {3.9f, 1.3f, -1.3f, -3.9f};
  for (std::uint8_t slot = 0; slot < 8; ++slot) {
    const Champion* c = in_slot(champions, slot);
    ASSERT_NE(c, nullptr);
    const std::uint8_t index = slot / 2;
    EXPECT_EQ(c->team, slot % 2);
    EXPECT_EQ(c->team_index, index);
    EXPECT_EQ(c->position.x, c->team == 0 ? -31.0f : 31.0f);
    EXPECT_EQ(c->position.y, 1.5f);
    EXPECT_NEAR(c->position.z, c->team == 0 ? team0_z[index] : team1_z[index], 1e-5f);
    EXPECT_EQ(c->yaw, c->team == 0 ? -HALF_PI : HALF_PI);
    EXPECT_EQ(c->health, 100.0f);
    EXPECT_EQ(c->ink, 100.0f);
    EXPECT_TRUE(c->grounded);
    EXPECT_EQ(c->active_special, NO_SPECIAL);
    EXPECT_EQ(c->meter, 0.0f);
    // Ten seconds since damage is beyond the 1.5 s heal delay that the movement tests measure, so
    // a fresh champion does not begin with that delay running.
    EXPECT_EQ(c->since_damage, 10.0f);
    // These three remembered positions must start at the spawn point. Left at the origin they
    // would describe a place 31 m away along x.
    EXPECT_EQ(c->feet_last, c->position);
    EXPECT_EQ(c->anchor, c->position);
    EXPECT_EQ(c->remote_target, c->position);
    EXPECT_EQ(c->controller.is_local(), slot == 0);
    EXPECT_EQ(c->loadout_primary, c->primary);
  }
  EXPECT_EQ(runner.resource<MatchXp>().local_slot, 0);
  EXPECT_EQ(runner.resource<MatchClock>().duration, 180.0f);
}

// An intent exists before anyone has given input, so match start has to fill in a neutral one that
// agrees with the spawn pose. Team 0 at x -31 aims at x -21 and team 1 at x 31 aims at x 21, both
// at the spawn height of 1.5.
TEST(StartMatch, IntentsFaceTheCentreAndAimTenMetresAhead) {
  MatchRunner runner(practice_setup(modes::GameMode::PaintControl, 60.0f));
  runner.request(AppState::Match);
  runner.step(2);
  eng::Query<const Champion&, const Intent&> query(runner.world(), {});
  // Counts the matches, because a query that found nothing would skip the loop and pass without
  // checking a single intent.
  int seen = 0;
  for (auto [entity, champion, intent] : query) {
    ++seen;
    EXPECT_EQ(intent.yaw, champion.yaw);
    EXPECT_EQ(intent.pitch, 0.0f);
    EXPECT_EQ(intent.move, glm::vec2(0.0f));
    EXPECT_FALSE(intent.fire || intent.jump || intent.dive || intent.ping);
    const float toward_centre = champion.team == 0 ? 10.0f : -10.0f;
    EXPECT_NEAR(intent.aim.x, champion.position.x + toward_centre, 1e-5f);
    EXPECT_NEAR(intent.aim.z, champion.position.z, 1e-5f);
    EXPECT_EQ(intent.aim.y, 1.5f);
    const eng::Transform* transform = runner.world().get<eng::Transform>(entity);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->translation, champion.position);
    // The state scope ties the champion's entity to the match; the second-match test below relies
    // on champions being gone once Results is entered.
    EXPECT_NE(runner.world().get<eng::StateScoped<AppState>>(entity), nullptr);
  }
  EXPECT_EQ(seen, 8);
}

// The options are written before the request because match start reads them on entry. A full meter
// applies to the bots as well as the local player, where the first test expects 0 without the
// option.
TEST(StartMatch, LaunchOptionsSetTheMeterPauseAndBigMap) {
  MatchRunner runner(practice_setup(modes::GameMode::Knockout, 60.0f));
  LaunchOptions& options = runner.resource<LaunchOptions>();
  options.full_meter = true;
  options.paused = true;
  options.map_open = true;
  runner.request(AppState::Match);
  runner.step(2);
  for (const Champion& c : runner.champions()) EXPECT_EQ(c.meter, 1.0f) << int(c.slot);
  EXPECT_TRUE(runner.resource<ui::Paused>().value);
  EXPECT_TRUE(runner.resource<minimap::MapView>().map_open);
}

// With no slots filled the resets must still run. The cell count and the reforge entry are made
// non-zero first, so finding zero afterwards proves they were cleared and not merely untouched.
TEST(StartMatch, AnEmptySetUpSpawnsNothingButStillResets) {
  MatchSetup setup;
  setup.length = 30.0f;
  MatchRunner runner(setup);
  runner.resource<MatchXp>().cells = 99;
  runner.resource<ChampionNames>().reforges[3] = 4;
  runner.request(AppState::Match);
  runner.step(2);
  EXPECT_TRUE(runner.champions().empty());
  EXPECT_EQ(runner.resource<MatchXp>().cells, 0u);
  EXPECT_EQ(runner.resource<ChampionNames>().reforges[3], 0u);
  EXPECT_EQ(runner.resource<MatchClock>().duration, 30.0f);
}

// Moves the local player from slot 0 to slot 5, so a recorded slot of 5 can only come from looking
// at the controllers. Slot 0 is given no count and must read 0.
TEST(StartMatch, NamesTakeEachSlotsReforgeCountAndTheLocalSlotIsRecorded) {
  MatchSetup setup = practice_setup(modes::GameMode::PaintControl, 60.0f);
  setup.slots[0].controller = Controller::bot();
  setup.slots[5].controller = Controller::local();
  setup.slots[5].reforges = 7;
  setup.slots[2].reforges = 2;
  MatchRunner runner(setup);
  runner.request(AppState::Match);
  runner.step(2);
  const ChampionNames& names = runner.resource<ChampionNames>();
  EXPECT_EQ(names.reforges[5], 7u);
  EXPECT_EQ(names.reforges[2], 2u);
  EXPECT_EQ(names.reforges[0], 0u);
  EXPECT_EQ(runner.resource<MatchXp>().local_slot, 5);
}

// Stats come from two sources: the profile for the local controller, and the catalogue rows named
// by the slot's item bytes for bots and remote players. Bytes beyond a table wrap round, so 45, 20
// and 15 resolve to rows 5, 2 and 1.
TEST(StartMatch, TheLocalPlayerCarriesTheProfilesLoadoutAndOthersThePlainRows) {
  MatchSetup setup = practice_setup(modes::GameMode::PaintControl, 60.0f);
  setup.slots[3].primary = 45;  // out of the table: row 45 mod 40
  setup.slots[3].secondary = 20;
  setup.slots[3].special = 15;
  PeerId peer;
  peer.bytes[0] = 9;
  setup.slots[4].controller = Controller::remote(peer);
  MatchRunner runner(setup);
  profile::Profile& player = runner.resource<profile::Profile>();
  // Changes the profile before the match so the local stats are resolved from edited values. The
  // expected value is resolved from the same profile object afterwards.
  player.loadouts[0].primary = catalogue::PRIMARIES[7].id;
  player.loadouts[0].perks[0] = catalogue::PERKS[0].id;
  runner.request(AppState::Match);
  runner.step(2);
  const std::vector<Champion> champions = runner.champions();
  EXPECT_EQ(in_slot(champions, 0)->stats, profile::resolve_active_loadout(player));
  const Champion* bot = in_slot(champions, 3);
  EXPECT_EQ(bot->stats, catalogue::plain_loadout_stats({5, 2, 1}));
  EXPECT_EQ(bot->stats.primary, catalogue::PRIMARIES[5].stats);
  EXPECT_EQ(bot->primary, 45);  // the item bytes stay as the record gave them
  const Champion* remote = in_slot(champions, 4);
  EXPECT_TRUE(remote->controller.is_remote());
  EXPECT_EQ(remote->stats,
            catalogue::plain_loadout_stats({remote->primary, remote->secondary, remote->special}));
}

net::SimEvent stale_event() { return net::Knockout{1, 2, catalogue::SlotKind::Primary}; }

// Leftovers are put in all three lists before entry. Offline they must vanish; online they must
// survive, which is why each expectation compares emptiness with the negated flag.
TEST(StartMatch, AnOfflineMatchStartsWithEmptyEventListsAndAnOnlineOneKeepsThem) {
  for (const bool online : {false, true}) {
    MatchSetup setup = practice_setup(modes::GameMode::PaintControl, 60.0f);
    setup.online = online;
    MatchRunner runner(setup);
    net::EventBus& bus = runner.resource<net::EventBus>();
    net::push_sim_event(bus, stale_event());
    bus.outgoing_combat.push_back(net::BeamRecord{});
    // Enter without running the frame's other systems, so only match start acts on the bus.
    runner.request(AppState::Match);
    eng::run_schedule(runner.world(), eng::OnEnter(AppState::Match));
    EXPECT_EQ(bus.local.empty(), !online);
    EXPECT_EQ(bus.outgoing.empty(), !online);
    EXPECT_EQ(bus.outgoing_combat.empty(), !online);
  }
}

// The events are pushed after the match has begun, since offline match start would empty the lists
// itself. One frame later the local copy is still there, while both outgoing lists have been
// dropped.
TEST(DiscardUnsentEvents, EmptiesOnlyTheOutgoingListsEachFrame) {
  MatchRunner runner(practice_setup(modes::GameMode::PaintControl, 60.0f));
  runner.request(AppState::Match);
  runner.step(2);
  net::EventBus& bus = runner.resource<net::EventBus>();
  net::push_sim_event(bus, stale_event());
  bus.outgoing_combat.push_back(net::ShotRecord{});
  runner.step();
  EXPECT_EQ(bus.local.size(), 1u);
  EXPECT_TRUE(bus.outgoing.empty());
  EXPECT_TRUE(bus.outgoing_combat.empty());
}

TEST(StartMatch, ASecondMatchStartsFromTheSameStateAsTheFirst) {
  MatchRunner runner(practice_setup(modes::GameMode::Harvest, 20.0f));
  runner.request(AppState::Match);
  runner.step(2);
  const std::vector<Champion> first = runner.champions();

  // Leave a played match's traces everywhere match start resets.
  paint::PaintGrid& grid = runner.resource<paint::PaintGrid>();
  // Cells far apart in the grid, so a reset that covered only part of it would be caught.
  const std::size_t painted[] = {10, 4242, 100000};
  for (std::size_t cell : painted) {
    grid.cells[cell] = 2;
    grid.stamps[cell] = 77;
  }
  grid.floor_counts = {5, 6};
  runner.resource<ui::KillFeed>().entries.push_back(ui::FeedEntry{"a", "b", 3.0f, 1});
  runner.resource<ui::KillFeed>().banner =
      ui::Banner{"CORE HARVESTED", {1.0f, 0.86f, 0.3f, 1.0f}, 1.0f};
  runner.resource<deathcam::DeathRecap>().damage_log.push_back({10.0f, 1.0f, 3, 0});
  runner.resource<deathcam::DeathRecap>().recap = deathcam::Recap{"x", "y"};
  runner.resource<deathcam::DeathRecap>().damage_dealt[4] = 12.0f;
  runner.resource<deathcam::DeathRecap>().viewing = true;
  runner.resource<callouts::Pings>().active.push_back({});
  runner.resource<callouts::Pings>().double_press = 0.1f;
  runner.resource<MatchXp>().knockouts = {1, 2, 3};
  runner.resource<MatchXp>().damaged_by_local[3] = true;
  runner.resource<abilities::Intel>().reveal = {4.0f, 5.0f};
  runner.resource<MatchClock>().phase = MatchPhase::Over;
  runner.resource<MatchClock>().event_counter = 900;
  runner.resource<MatchClock>().follower = true;
  runner.resource<modes::ModeState>().scores = {9.0f, 3.0f};
  runner.resource<ui::Paused>().value = true;

  runner.request(AppState::Results);
  runner.step();
  EXPECT_TRUE(runner.champions().empty());
  // Drops whatever the list already holds, so that what is found after re-entry was added by match
  // start.
  grid.changed.clear();
  runner.request(AppState::Match);
  // Only the transition, so the presentation drain at the frame's end leaves the list for us.
  eng::run_schedule(runner.world(), eng::StateTransition);

  EXPECT_EQ(runner.champions().size(), first.size());
  for (std::size_t cell : painted) {
    EXPECT_EQ(grid.cells[cell], 0);
    EXPECT_EQ(grid.stamps[cell], 0u);
  }
  EXPECT_TRUE(
      std::all_of(grid.stamps.begin(), grid.stamps.end(), [](std::uint32_t s) { return s == 0; }));
  EXPECT_EQ(grid.floor_counts[0] + grid.floor_counts[1], 0u);
  // Sorted as a copy because the order of reporting is not part of the rule. The list must name
  // exactly the three cells that held paint, not the whole grid.
  std::vector<std::uint32_t> changed = grid.changed;
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, (std::vector<std::uint32_t>{10, 4242, 100000}));
  EXPECT_TRUE(runner.resource<ui::KillFeed>().entries.empty());
  EXPECT_FALSE(runner.resource<ui::KillFeed>().banner.has_value());
  const deathcam::DeathRecap& recap = runner.resource<deathcam::DeathRecap>();
  EXPECT_TRUE(recap.damage_log.empty());
  EXPECT_FALSE(recap.recap.has_value());
  EXPECT_EQ(recap.damage_dealt[4], 0.0f);
  EXPECT_FALSE(recap.viewing);
  EXPECT_TRUE(runner.resource<callouts::Pings>().active.empty());
  EXPECT_EQ(runner.resource<callouts::Pings>().double_press, 0.0f);
  EXPECT_EQ(runner.resource<MatchXp>().knockouts[1], 0u);
  EXPECT_FALSE(runner.resource<MatchXp>().damaged_by_local[3]);
  EXPECT_EQ(runner.resource<abilities::Intel>().reveal[1], 0.0f);
  const MatchClock& clock = runner.resource<MatchClock>();
  EXPECT_EQ(clock.event_counter, 0);
  EXPECT_FALSE(clock.follower);
  EXPECT_EQ(runner.resource<modes::ModeState>().scores[0], 0.0f);
  EXPECT_FALSE(runner.resource<ui::Paused>().value);
  const std::vector<Champion> second = runner.champions();
  // Compares by index without a slot lookup, so the order in which champions are listed has to
  // repeat as well.
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(second[i].slot, first[i].slot);
    EXPECT_EQ(second[i].position, first[i].position);
  }
}

}  // namespace
}  // namespace quillmere::sim
