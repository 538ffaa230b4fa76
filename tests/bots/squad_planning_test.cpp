// A team's squad planner: ageing, the re-plan timer, the danger and occupancy maps, rallies and
// call-outs.
#include "bots/squad_planning.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <tuple>
#include <vector>

#include "bots/squad_orders.hpp"
#include "support/squad_world.hpp"

namespace quillmere::bots {
namespace {

// Drives plan_squads over a small world and checks the team state and call-out requests it leaves
// behind. Team, requests, scratch and generator live in the fixture across calls, so several calls
// to plan act as successive frames, while the view is built anew for each. The re-plan timer of a
// fresh team starts at 0, so plan(0.0f) forces a re-plan without ageing anything; after that the
// timer stands at 1 and has to run down or be reset before another. Requests are not cleared
// between calls, so a repeated call-out shows up as an extra row.
struct PlanWorld : testing::SquadWorld {
  SquadTeam team;
  std::vector<PingRequest> requests;
  SquadPlanScratch scratch;
  // Every draw of state 0 is 0, so scores carry no random spread.
  GameRng rng{0};

  void plan(float dt) {
    const SquadView v = view();
    plan_squads(v, team, rng, dt, requests, scratch);
  }
  std::size_t sectors() const { return nav.sector_centroids.size(); }
};

// The requests as comparable (point, slot, kind) rows.
using Said = std::tuple<glm::vec3, int, callouts::PingKind>;
// Tuples compare with ==, so one expectation covers the point, slot and kind of each request,
// their order and their number.
std::vector<Said> said(const std::vector<PingRequest>& requests) {
  std::vector<Said> rows;
  for (const PingRequest& r : requests) rows.emplace_back(r.point, r.slot, r.kind);
  return rows;
}

TEST(PlanSquads, AgesWhatTheTeamKnowsEveryFrameAndReplansOncePerSecond) {
  PlanWorld world;
  // The first call takes this to 0.3, too early for a re-plan; the second takes off the remaining
  // 0.3, reaches 0 and re-plans.
  world.team.replan_timer = 0.8f;
  // Half a second turns the ages 9 and 9.5 into 9.5 and 10, and 10 is already too old to keep.
  world.team.sightings = {{glm::vec3(1.0f), glm::vec3(0.0f), 9.0f, 4},
                          {glm::vec3(2.0f), glm::vec3(0.0f), 9.5f, 5}};
  world.team.markers = {{glm::vec3(1.0f), 0.6f, 1, callouts::PingKind::Hold},
                        {glm::vec3(2.0f), 0.5f, 2, callouts::PingKind::Push}};
  world.team.ko_markers = {{glm::vec3(3.0f), 0.5f}, {glm::vec3(4.0f), 3.0f}};
  world.team.momentum = 1.0f;
  // Member 0 holds an assignment; member 1 keeps the default Unassigned state, so its time stays
  // at 1.
  world.team.members[0].state = SquadMemberState::Active;
  world.team.members[0].assigned_for = 1.0f;
  world.team.members[1].assigned_for = 1.0f;
  world.plan(0.5f);
  ASSERT_EQ(world.team.sightings.size(), 1u) << "gone at age 10";
  EXPECT_EQ(world.team.sightings[0].enemy, 4);
  EXPECT_FLOAT_EQ(world.team.sightings[0].age, 9.5f);
  ASSERT_EQ(world.team.markers.size(), 1u) << "gone at 0 s left";
  EXPECT_NEAR(world.team.markers[0].seconds_left, 0.1f, 1e-6f);
  ASSERT_EQ(world.team.ko_markers.size(), 1u);
  EXPECT_FLOAT_EQ(world.team.ko_markers[0].seconds_left, 2.5f);
  // Momentum falls by 0.15 per second: 1 - 0.15 * 0.5 = 0.925.
  EXPECT_FLOAT_EQ(world.team.momentum, 0.925f);
  EXPECT_FLOAT_EQ(world.team.members[0].assigned_for, 1.5f);
  EXPECT_FLOAT_EQ(world.team.members[1].assigned_for, 1.0f) << "unassigned members do not age";
  EXPECT_FLOAT_EQ(world.team.replan_timer, 0.3f);
  EXPECT_TRUE(world.team.danger.empty()) << "no re-plan yet";

  // The next 0.3 s take off 0.045, which would leave -0.005 without the clamp at 0.
  world.team.momentum = 0.04f;
  world.plan(0.3f);
  EXPECT_EQ(world.team.momentum, 0.0f) << "never below 0";
  EXPECT_FLOAT_EQ(world.team.replan_timer, 1.0f);
  EXPECT_EQ(world.team.danger.size(), world.sectors());
  EXPECT_EQ(world.team.occupancy.size(), world.sectors());
}

TEST(PlanSquads, AFreshTeamReplansOnItsFirstFrame) {
  PlanWorld world;
  world.add_bot(0, 0, {-20.0f, 0.0f, 0.0f});
  world.plan(1.0f / 60.0f);
  // The timer restarts at a full second; the 1/60 s by which the frame passed 0 is not taken off.
  EXPECT_FLOAT_EQ(world.team.replan_timer, 1.0f);
  EXPECT_EQ(world.team.members[0].state, SquadMemberState::Active);
  EXPECT_EQ(world.team.members[0].order_id, ORDER_CENTRE);
}

TEST(PlanSquads, DangerComesFromSightingsProjectedAheadAndFadingKnockOutSpots) {
  const glm::vec3 seen{-8.0f, 0.0f, 6.0f};
  const glm::vec3 east{6.0f, 0.0f, 0.0f};
  struct Case {
    const char* name;
    std::vector<SquadSighting> sightings;
    std::vector<KoMarker> knockouts;
    glm::vec3 at;
    float amount;
  };
  const Case cases[] = {
      {"a sighting of age 9.9", {{seen, glm::vec3(0.0f), 9.9f, 5}}, {}, seen, 0.01f},
      {"a sighting of age 10 is gone", {{seen, glm::vec3(0.0f), 10.0f, 5}}, {}, seen, 0.0f},
      {"seen 0.5 s ago moving east at 6 m/s",
       {{seen, east, 0.5f, 5}},
       {},
       seen + 0.5f * east,
       0.95f},
      {"projected one second at most", {{seen, east, 4.0f, 5}}, {}, seen + east, 0.6f},
      {"a fresh knock-out spot", {}, {{seen, 12.0f}}, seen, 0.8f},
      {"a knock-out spot half faded", {}, {{seen, 6.0f}}, seen, 0.4f},
  };
  for (const Case& c : cases) {
    PlanWorld world;
    world.team.sightings = c.sightings;
    world.team.ko_markers = c.knockouts;
    world.plan(0.0f);
    std::vector<float> expected(world.sectors(), 0.0f);
    spread_sector_influence(world.nav, expected, c.at, c.amount);
    // The team starts with no old danger, so the blend leaves half of the fresh value.
    for (float& value : expected) value *= 0.5f;
    ASSERT_EQ(world.team.danger.size(), expected.size()) << c.name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(world.team.danger[i], expected[i], 1e-6f) << c.name << " sector " << i;
    }
  }
  // If a shift of 3 m gave the same map, the case seen 0.5 s ago could pass without any
  // projection.
  std::vector<float> here(testing::real_nav().sector_centroids.size(), 0.0f);
  std::vector<float> ahead = here;
  spread_sector_influence(testing::real_nav(), here, seen, 1.0f);
  spread_sector_influence(testing::real_nav(), ahead, seen + 0.5f * east, 1.0f);
  EXPECT_NE(here, ahead) << "the projection must show in the map";
}

TEST(PlanSquads, DangerBlendsHalfOldHalfFreshAndFitsTheSectorCount) {
  PlanWorld world;
  // The map is shorter than the sector count: old values keep their index and the missing ones
  // count as 0.
  world.team.danger = {0.4f, 0.8f, 0.2f};
  world.plan(0.0f);
  ASSERT_EQ(world.team.danger.size(), world.sectors());
  EXPECT_FLOAT_EQ(world.team.danger[0], 0.2f) << "a threat that is gone halves";
  EXPECT_FLOAT_EQ(world.team.danger[1], 0.4f);
  EXPECT_FLOAT_EQ(world.team.danger[2], 0.1f);
  EXPECT_EQ(world.team.danger[3], 0.0f);

  world.team.danger.assign(world.sectors() + 5, 1.0f);
  // The call above set the timer to 1, so without this reset plan(0.0f) would skip the re-plan and
  // leave the five extra entries.
  world.team.replan_timer = 0.0f;
  world.plan(0.0f);
  EXPECT_EQ(world.team.danger.size(), world.sectors()) << "extra entries dropped";
}

TEST(PlanSquads, OccupancyCountsEveryMembersSectorClaims) {
  PlanWorld world;
  // Repeated claims count each time: sector 5 gets 2 from member 0 alone, sector 7 gets 1 each
  // from members 0 and 9.
  world.team.member_sectors[0] = {5, 5, 7};
  world.team.member_sectors[9] = {7};
  // This old value must vanish: unlike danger, occupancy is counted from zero at a re-plan, not
  // blended.
  world.team.occupancy = {3.0f};
  world.plan(0.0f);
  std::vector<float> expected(world.sectors(), 0.0f);
  expected[5] = 2.0f;
  expected[7] = 2.0f;
  EXPECT_EQ(world.team.occupancy, expected);

  // A new world is needed because the first one's timer now stands at 1. The claim equals the
  // sector count, the first index past the end.
  PlanWorld broken;
  broken.team.member_sectors[3] = {static_cast<std::uint16_t>(broken.sectors())};
  EXPECT_DEATH(broken.plan(0.0f), "member sector index out of range");
}

// Knockout without a sighting: the centre order wants two and gathers them first.
struct RallyWorld : PlanWorld {
  const glm::vec3 target{0.0f, 2.5f, 0.0f};
  glm::vec3 rally{0.0f};

  RallyWorld() {
    mode.mode = modes::GameMode::Knockout;
    // Rally points are compared for equality below, so the expected one is snapped to a graph
    // node; the raw point is used only when no node is found.
    const std::optional<std::uint32_t> node = nearest_node(nav, {-13.0f, 0.0f, 0.0f});
    rally = node ? nav.nodes[*node].position : glm::vec3(-13.0f, 0.0f, 0.0f);
  }
};

// The offsets decide the case. With the rally near x = -13, an offset of -15 puts a bot about 28 m
// from the target, -4.5 puts it close to the rally, and +14 puts it close to the target, which
// leaves one far bot and nothing to gather.
TEST(PlanSquads, RallyStepByDisciplineMomentumAndGathering) {
  struct Case {
    const char* name;
    std::uint8_t level;
    float momentum;
    // From the rally point.
    glm::vec3 first, second;
    SquadMemberState state;
    bool push;
  };
  const Case cases[] = {
      {"both far",
       1,
       0.0f,
       {-15.0f, 0.0f, -2.0f},
       {-15.0f, 0.0f, 2.0f},
       SquadMemberState::Regroup,
       false},
      {"a Recruit team never regroups",
       0,
       0.0f,
       {-15.0f, 0.0f, -2.0f},
       {-15.0f, 0.0f, 2.0f},
       SquadMemberState::Active,
       false},
      {"momentum 1.5 goes at once",
       1,
       1.5f,
       {-15.0f, 0.0f, -2.0f},
       {-15.0f, 0.0f, 2.0f},
       SquadMemberState::Active,
       true},
      {"two gathered at the rally",
       1,
       0.0f,
       {-4.5f, 0.0f, -1.0f},
       {-4.5f, 0.0f, 1.0f},
       SquadMemberState::Active,
       true},
      {"only one far",
       1,
       0.0f,
       {-15.0f, 0.0f, -2.0f},
       {14.0f, 0.0f, 0.0f},
       SquadMemberState::Active,
       false},
  };
  for (const Case& c : cases) {
    RallyWorld world;
    world.level = c.level;
    world.team.momentum = c.momentum;
    // A rally left over from before: removed unless the order still gathers.
    world.team.rallies.push_back({ORDER_CENTRE, 2.0f, world.rally});
    // The other team's bot is added ahead of the team's own and must not be the one that speaks
    // the Push.
    world.add_bot(5, 1, {20.0f, 0.0f, 0.0f});
    world.add_bot(0, 0, world.rally + c.first);
    world.add_bot(2, 0, world.rally + c.second);
    world.plan(0.0f);
    for (const std::uint8_t slot : {0, 2}) {
      const SquadMember& m = squad_member(world.team, slot);
      EXPECT_EQ(m.order_id, ORDER_CENTRE) << c.name;
      EXPECT_EQ(m.state, c.state) << c.name << " slot " << int(slot);
      if (c.state == SquadMemberState::Regroup) {
        EXPECT_EQ(m.rally_point, world.rally);
      }
    }
    const bool gathering = c.state == SquadMemberState::Regroup;
    // The condition groups as (gathering || level == 0) ? 1 : 0. While gathering, the left-over
    // entry is reused, not joined by a second one for the same order; at level 0 it is left
    // untouched.
    EXPECT_EQ(world.team.rallies.size(), gathering || c.level == 0 ? 1u : 0u) << c.name;
    if (c.push) {
      const std::vector<Said> push{{world.target, 0, callouts::PingKind::Push}};
      EXPECT_EQ(said(world.requests), push) << c.name << ": from the first bot of the team";
    } else {
      EXPECT_TRUE(world.requests.empty()) << c.name;
    }
  }
}

// The first re-plan creates the rally with a wait of 0, and the bots never move, so only the wait
// can end it. Six more re-plans keep them regrouping; the seventh drops the rally, makes both
// Active and sends a single Push from slot 0.
TEST(PlanSquads, FarMembersWaitSevenReplansAtTheRallyThenPush) {
  RallyWorld world;
  world.add_bot(0, 0, world.rally + glm::vec3(-15.0f, 0.0f, -2.0f));
  world.add_bot(2, 0, world.rally + glm::vec3(-15.0f, 0.0f, 2.0f));
  ASSERT_GT(glm::distance(world.champions[0].position, world.target), 16.0f);
  world.plan(0.0f);
  ASSERT_EQ(world.team.rallies.size(), 1u);
  EXPECT_EQ(world.team.rallies[0].order_id, ORDER_CENTRE);
  EXPECT_EQ(world.team.rallies[0].waited, 0.0f);
  EXPECT_EQ(world.team.rallies[0].point, world.rally);
  for (int replan = 1; replan <= 6; ++replan) {
    // A full second runs the timer from 1 to 0, so each pass makes exactly one re-plan.
    world.plan(1.0f);
    ASSERT_EQ(world.team.rallies.size(), 1u) << replan;
    EXPECT_EQ(world.team.members[0].state, SquadMemberState::Regroup) << replan;
    EXPECT_TRUE(world.requests.empty()) << replan;
  }
  world.plan(1.0f);
  EXPECT_TRUE(world.team.rallies.empty());
  EXPECT_EQ(world.team.members[0].state, SquadMemberState::Active);
  EXPECT_EQ(world.team.members[2].state, SquadMemberState::Active);
  const std::vector<Said> push{{world.target, 0, callouts::PingKind::Push}};
  EXPECT_EQ(said(world.requests), push);
}

TEST(PlanSquads, ABotTakingUpAPersonsPingSaysSoOnce) {
  PlanWorld world;
  world.add_bot(6, 1, {20.0f, 0.0f, 0.0f});
  world.add_bot(0, 0, {-20.0f, 0.0f, 0.0f});
  world.add_person(1, 0, {-25.0f, 0.0f, 0.0f});
  const glm::vec3 held{-10.0f, 0.0f, 2.0f};
  // Slot 1 is the person's and matches the expected order id, ORDER_PING_BASE + 1; the marker's
  // index in the list is 0. Its 14 s outlast both calls, so the ping still stands at the second
  // re-plan.
  world.team.markers.push_back({held, 14.0f, 1, callouts::PingKind::Hold});
  world.plan(0.0f);
  EXPECT_EQ(world.team.members[0].order_id, ORDER_PING_BASE + 1);
  const std::vector<Said> moving{{held, 0, callouts::PingKind::Moving}};
  EXPECT_EQ(said(world.requests), moving);
  world.plan(1.0f);
  EXPECT_EQ(world.team.members[0].order_id, ORDER_PING_BASE + 1);
  EXPECT_EQ(said(world.requests), moving) << "only when newly taken up";
}

}  // namespace
}  // namespace quillmere::bots
