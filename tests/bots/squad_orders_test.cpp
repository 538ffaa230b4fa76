// The orders each mode gives a team and their greedy assignment to its bots.
#include "bots/squad_orders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <optional>
#include <vector>

#include "support/squad_world.hpp"

namespace quillmere::bots {
namespace {

using testing::SquadWorld;

// The result points into the vector passed in, so the vector must be a named one that outlives the
// pointer and is not changed meanwhile. Null means that no order has the id, which several tests
// expect.
const SquadOrder* find_order(const std::vector<SquadOrder>& orders, std::uint32_t id) {
  const auto it =
      std::find_if(orders.begin(), orders.end(), [&](const SquadOrder& o) { return o.id == id; });
  return it == orders.end() ? nullptr : &*it;
}

// Builds the orders for a team that has seen nothing and has no markers. The generator is taken by
// value, so draws made while building don't reach the caller; a test that counts draws has to call
// build_squad_orders itself.
std::vector<SquadOrder> orders_of(SquadWorld& world, GameRng rng = GameRng{0}) {
  const SquadView view = world.view();
  std::vector<SquadOrder> orders;
  build_squad_orders(view, squad_team(Squads{}, 0), rng, orders);
  return orders;
}

// The same for a squad team the test has filled with sightings or markers.
std::vector<SquadOrder> orders_of(SquadWorld& world, const SquadTeam& team,
                                  GameRng rng = GameRng{0}) {
  const SquadView view = world.view();
  std::vector<SquadOrder> orders;
  build_squad_orders(view, team, rng, orders);
  return orders;
}

// The nodes of one place row of the real graph.
std::vector<std::uint32_t> nodes_of_place(const NavGraph& nav, std::size_t place) {
  // Indices come out in ascending order, so a test can take the first few as a fixed, repeatable
  // part of the place.
  std::vector<std::uint32_t> nodes;
  for (std::uint32_t i = 0; i < nav.nodes.size(); ++i) {
    if (nav.nodes[i].place == place) nodes.push_back(i);
  }
  return nodes;
}

// Depth is the distance from the team's own end over the 72 m between x = -36 and x = 36. For team
// 0, x = 20 gives 56 / 72 = 0.778, and x = 17 gives 53 / 72 = 0.736. The held-back x of 17.28 is
// depth 53.28 / 72 = 0.74, so only the first of the two is moved. Team 1 measures from the other
// end, so x = 20 is depth 0.222 for it and stays put.
TEST(TeamGeometry, DepthRunsFromTheOwnEndAndDeepPointsAreHeldBack) {
  EXPECT_FLOAT_EQ(team_depth(0, -36.0f), 0.0f);
  EXPECT_FLOAT_EQ(team_depth(1, -36.0f), 1.0f);
  EXPECT_FLOAT_EQ(team_depth(1, 36.0f), 0.0f);
  EXPECT_FLOAT_EQ(held_back_x(0, 20.0f), 17.28f) << "depth 0.778";
  EXPECT_FLOAT_EQ(held_back_x(0, 17.0f), 17.0f) << "depth 0.736";
  EXPECT_FLOAT_EQ(held_back_x(1, -20.0f), -17.28f);
  EXPECT_FLOAT_EQ(held_back_x(1, 20.0f), 20.0f) << "team 1's own end";
}

// Rows 5 and 27 are also the ones the scoring test below uses for its close-range and long-range
// bots, so a change to either row's class shows up in both tests.
TEST(TeamGeometry, RoleFollowsThePrimarysWeaponClass) {
  sim::Champion champion;
  champion.primary = 0;  // an assault rifle
  EXPECT_EQ(bot_role(champion), 2);
  champion.primary = 5;  // a submachine gun
  EXPECT_EQ(bot_role(champion), 0);
  champion.primary = 27 + 40;  // a charger; rows are taken modulo the table
  EXPECT_EQ(bot_role(champion), 1);
}

TEST(PaintAreaScore, FavoursTheMiddleOnTheEnemySideAndAnyAreaLate) {
  struct Case {
    const char* name;
    float weight, depth, progress, score;
  };
  // At depth 0.55 half the weight costs 0.425 of 1.15, so the score doesn't shrink in proportion
  // to the area. Past 0.82 it is halved: twice the scores at 0.9 and 1.0 is 0.785 and 0.595, which
  // carry on the line from 0.937 at 0.82. At the buzzer depth counts only through that halving,
  // which gives 1.0 at the own end and 0.5 at depth 0.9.
  const Case cases[] = {
      {"full area at depth 0.55 at the start", 110.0f, 0.55f, 0.0f, 1.15f},
      {"the same area at depth 0.9", 110.0f, 0.9f, 0.0f, 0.3925f},
      {"half an area at depth 0.55", 55.0f, 0.55f, 0.0f, 0.725f},
      {"the own end at the start", 110.0f, 0.0f, 0.0f, 0.405f},
      {"the own end at the buzzer", 110.0f, 0.0f, 1.0f, 1.0f},
      {"the enemy end at the buzzer", 110.0f, 0.9f, 1.0f, 0.5f},
      {"depth 0.82 is not yet deep", 110.0f, 0.82f, 0.0f, 0.937f},
      {"the enemy's far end", 110.0f, 1.0f, 0.0f, 0.2975f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(paint_area_score(c.weight, c.depth, c.progress), c.score, 1e-5f) << c.name;
  }
}

// With every node mixed, all areas compete, and only the best three may become orders. They stand
// at the front of the list, highest weight first, with the order id made from the place row.
TEST(BuildSquadOrders, PaintsTheThreeBestAreasWeightedByTheMode) {
  SquadWorld world;
  world.owners.assign(world.nav.nodes.size(), OWNER_MIXED);
  world.add_bot(0, 0, {-30.0f, 0.0f, 0.0f});
  const std::vector<SquadOrder> control = orders_of(world);
  ASSERT_GE(control.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const SquadOrder& o = control[i];
    ASSERT_TRUE(std::holds_alternative<PaintDuty>(o.duty)) << i;
    EXPECT_GE(o.id, ORDER_PAINT_BASE);
    EXPECT_LT(o.id, ORDER_PAINT_BASE + 22);
    EXPECT_EQ(o.wanted, 1);
    EXPECT_FALSE(o.regroup);
    if (i > 0) {
      EXPECT_LE(o.weight, control[i - 1].weight) << "highest first";
    }
  }
  // Index 3 is the first order after the paint orders, so its duty shows where they stop.
  EXPECT_FALSE(std::holds_alternative<PaintDuty>(control[3].duty)) << "three areas at most";

  const modes::GameMode others[] = {modes::GameMode::Knockout, modes::GameMode::Outposts,
                                    modes::GameMode::Hotspot, modes::GameMode::Harvest};
  // Runs parallel to the modes above: factors[m] belongs to others[m]. Keep both in the same
  // order.
  const float factors[] = {0.3f, 0.4f, 0.4f, 0.32f};
  for (std::size_t m = 0; m < 4; ++m) {
    // Only the mode itself is switched; owners, bots and clock stay as they were. The same areas
    // must therefore win in the same order, with weights that differ by the mode's factor alone.
    world.mode.mode = others[m];
    const std::vector<SquadOrder> orders = orders_of(world);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(orders[i].id, control[i].id);
      EXPECT_FLOAT_EQ(orders[i].weight, control[i].weight * factors[m]) << m;
    }
  }
}

// A neutral node counts 1, a node in enemy paint 1.8 and one in the own paint 0. Two neutral nodes
// make exactly 2, which is not enough, while two enemy nodes make 3.6.
TEST(BuildSquadOrders, AnAreaNeedsMoreThanTwoOfWeightAndOwnPaintIsWorthNothing) {
  const std::vector<std::uint32_t> mid = nodes_of_place(testing::real_nav(), 1);
  ASSERT_GE(mid.size(), 3u);
  struct Case {
    const char* name;
    std::uint8_t team;
    std::size_t nodes;
    std::uint8_t owner;
    float weight;  // 0: no order
  };
  // Owner values are the team number plus one: 1 is team 0's paint and 2 is team 1's. That is why
  // the fourth case pairs team 1 with owner 1.
  const Case cases[] = {
      {"two neutral nodes", 0, 2, OWNER_MIXED, 0.0f},
      {"three neutral nodes", 0, 3, OWNER_MIXED, 3.0f},
      {"two nodes of the enemy's paint", 0, 2, 2, 3.6f},
      {"team 1 sees team 0's paint as the enemy's", 1, 2, 1, 3.6f},
      {"the whole area in the own paint", 0, mid.size(), 1, 0.0f},
  };
  for (const Case& c : cases) {
    SquadWorld world;
    world.team = c.team;
    // Nodes without cells add no weight, so the few nodes painted below are all that the area is
    // judged by.
    world.owners.assign(world.nav.nodes.size(), OWNER_NO_CELLS);
    glm::vec3 sum{0.0f};
    for (std::size_t i = 0; i < c.nodes; ++i) {
      world.owners[mid[i]] = c.owner;
      sum += world.nav.nodes[mid[i]].position;
    }
    const std::vector<SquadOrder> orders = orders_of(world);
    // The offset is the place row, here the same 1 that was given to nodes_of_place above.
    const SquadOrder* paint = find_order(orders, ORDER_PAINT_BASE + 1);
    if (c.weight == 0.0f) {
      EXPECT_EQ(paint, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(paint, nullptr) << c.name;
    // The bots are sent to the mean position of the nodes that count, not to the middle of the
    // whole place. The expected weight below takes its depth from this same point.
    const glm::vec3 centroid = sum / static_cast<float>(c.nodes);
    const glm::vec3 point = std::get<PaintDuty>(paint->duty).point;
    EXPECT_NEAR(glm::distance(point, centroid), 0.0f, 1e-4f) << c.name;
    EXPECT_NEAR(paint->weight, paint_area_score(c.weight, team_depth(c.team, centroid.x), 0.0f),
                1e-5f)
        << c.name;
  }
}

TEST(BuildSquadOrders, PaintControlHuntsTheNearestSightingHeldBack) {
  struct Case {
    const char* name;
    std::uint8_t team;
    float seen_x;
    float hunted_x;
    float weight;
  };
  // At x = 17 the point is not moved, yet the weight is already 0.5 instead of 0.85. The drop in
  // weight thus starts at a shallower depth than the holding back, and the two limits must not be
  // merged.
  const Case cases[] = {
      {"deep in the enemy half", 0, 20.0f, 17.28f, 0.5f},
      {"just short of the line", 0, 17.0f, 17.0f, 0.5f},
      {"near the middle", 0, 5.0f, 5.0f, 0.85f},
      {"team 1, deep in the west", 1, -20.0f, -17.28f, 0.5f},
  };
  for (const Case& c : cases) {
    SquadWorld world;
    world.team = c.team;
    // Half of a 180-second match, so progress is 0.5 and the centre weighs 0.75 - 0.15 = 0.6.
    world.clock.elapsed = 90.0f;
    world.add_bot(0, c.team, {0.0f, 0.0f, -10.0f});
    SquadTeam team;
    // The farther sighting goes in first, so taking the first entry would fail. For the first case
    // the bot is about 36 m from this one and about 24 m from the next.
    team.sightings.push_back({{-c.seen_x, 0.0f, 20.0f}, glm::vec3(0.0f), 1.0f, 5});
    team.sightings.push_back({{c.seen_x, 0.0f, 3.0f}, glm::vec3(0.0f), 1.0f, 6});
    const std::vector<SquadOrder> orders = orders_of(world, team);
    ASSERT_EQ(orders.size(), 2u) << c.name;
    EXPECT_EQ(orders[0].id, ORDER_CENTRE);
    EXPECT_FLOAT_EQ(orders[0].weight, 0.6f) << "0.75 - 0.3 x progress 0.5";
    EXPECT_EQ(orders[0].duty, SquadDuty(ContestDuty{false, {0.0f, 2.5f, 0.0f}}));
    EXPECT_EQ(orders[1].id, ORDER_HUNT);
    EXPECT_FLOAT_EQ(orders[1].weight, c.weight) << c.name;
    EXPECT_EQ(orders[1].duty, SquadDuty(HuntDuty{{c.hunted_x, 0.0f, 3.0f}})) << c.name;
  }
}

TEST(BuildSquadOrders, KnockoutFlanksOnTheSideWithFewerTeamMates) {
  struct Case {
    const char* name;
    std::vector<float> z;
    std::vector<bool> down;
    std::uint32_t seed;
    float lateral;
    int draws;
  };
  // North is positive z, and the flank goes to the side with fewer living team-mates: -16 is
  // south, 16 north. Only an even split costs a random draw. The last case checks that the side
  // comes from the sign bit: a test for z >= 0 would put both bots north, giving -16 and no draw.
  const Case cases[] = {
      {"two north, one south", {3.0f, 5.0f, -2.0f}, {false, false, false}, 2, -16.0f, 0},
      {"all south", {-3.0f, -1.0f}, {false, false}, 2, 16.0f, 0},
      {"a knocked-out team-mate does not count", {3.0f, -3.0f}, {false, true}, 2, -16.0f, 0},
      {"even split, draw below one half", {3.0f, -3.0f}, {false, false}, 2, -16.0f, 1},
      {"even split, draw above one half", {3.0f, -3.0f}, {false, false}, 1, 16.0f, 1},
      {"+0 counts north and -0 south", {0.0f, -0.0f}, {false, false}, 1, 16.0f, 1},
  };
  for (const Case& c : cases) {
    SquadWorld world;
    world.mode.mode = modes::GameMode::Knockout;
    for (std::size_t i = 0; i < c.z.size(); ++i) {
      world.add_bot(static_cast<std::uint8_t>(i), 0, {-20.0f, 0.0f, c.z[i]}).knocked_out =
          c.down[i];
    }
    // The generator is passed by reference here and compared with a copy taken before, which
    // orders_of can't offer. An extra draw in an uneven split would shift every later result of
    // the same generator.
    GameRng rng{c.seed};
    const GameRng before = rng;
    const SquadView view = world.view();
    std::vector<SquadOrder> orders;
    build_squad_orders(view, SquadTeam{}, rng, orders);
    EXPECT_EQ(testing::draws_between(before, rng), c.draws) << c.name;
    const SquadOrder* flank = find_order(orders, ORDER_FLANK);
    ASSERT_NE(flank, nullptr) << c.name;
    // Without a sighting the flank aims at a fixed point in the enemy half, x = 18 for team 0.
    EXPECT_EQ(flank->duty, SquadDuty(FlankDuty{{18.0f, 0.0f, 0.0f}, c.lateral})) << c.name;
  }
}

// A sighting replaces the contest for the centre with a hunt, and the flank moves to the hunted
// point. Whole lists are compared, so the order of entries counts as well as their content.
TEST(BuildSquadOrders, KnockoutHuntsWithASightingAndGathersForTheCentreWithout) {
  for (const std::uint8_t team : {0, 1}) {
    SquadWorld world;
    world.team = team;
    world.mode.mode = modes::GameMode::Knockout;
    // The only team-mate stands north, so the flank goes south (-16) without a draw. The side
    // depends on z alone and isn't mirrored for team 1, unlike x.
    world.add_bot(0, team, {0.0f, 0.0f, 4.0f});
    const std::vector<SquadOrder> quiet = orders_of(world);
    const float flank_x = team == 0 ? 18.0f : -18.0f;
    const std::vector<SquadOrder> expected_quiet{
        {ORDER_CENTRE, 1.0f, ContestDuty{false, {0.0f, 2.5f, 0.0f}}, 2, true},
        {ORDER_FLANK, 0.8f, FlankDuty{{flank_x, 0.0f, 0.0f}, -16.0f}, 1, false},
        {ORDER_HOLD_CENTRE, 0.5f, HoldDuty{{0.0f, 2.5f, 0.0f}}, 1, false},
    };
    EXPECT_EQ(quiet, expected_quiet) << "team " << int(team);

    SquadTeam seen;
    const float deep = team == 0 ? 30.0f : -30.0f;
    seen.sightings.push_back({{deep, 0.0f, -6.0f}, glm::vec3(0.0f), 0.0f, 7});
    // x = 30 lies beyond depth 0.74 and is pulled back to 17.28, mirrored for team 1; z is left
    // alone. Hunt and flank share this held-back point.
    const glm::vec3 held{team == 0 ? 17.28f : -17.28f, 0.0f, -6.0f};
    const std::vector<SquadOrder> expected_seen{
        {ORDER_HUNT, 1.15f, HuntDuty{held}, 2, false},
        {ORDER_FLANK, 0.85f, FlankDuty{held, -16.0f}, 1, false},
        {ORDER_HOLD_CENTRE, 0.5f, HoldDuty{{0.0f, 2.5f, 0.0f}}, 1, false},
    };
    EXPECT_EQ(orders_of(world, seen), expected_seen) << "team " << int(team);
  }
}

TEST(BuildSquadOrders, OutpostsTakesNearZonesFirstAndHoldsOrDefendsItsOwn) {
  struct Expected {
    std::size_t tag;
    float weight;
    std::uint8_t wanted;
    bool regroup;
  };
  struct Case {
    const char* name;
    std::array<std::optional<std::uint8_t>, 3> owners;
    std::array<std::uint32_t, 3> enemies_inside;
    std::array<float, 2> scores;
    std::optional<glm::vec3> sighting;
    std::array<Expected, 3> zones;
  };
  // These are the positions of ContestDuty and HoldDuty among the alternatives of SquadDuty,
  // compared with duty.index() below. Reordering the alternatives means changing them here too.
  constexpr std::size_t CONTEST = 0, HOLD = 1;
  // An empty owner means that nobody holds the zone, which differs from being held by team 0.
  const std::optional<std::uint8_t> free;
  const Case cases[] = {
      {"nothing owned",
       {free, free, 1},
       {0, 0, 0},
       {0.0f, 0.0f},
       std::nullopt,
       {{{CONTEST, 1.1875f, 1, false}, {CONTEST, 1.075f, 1, false}, {CONTEST, 1.0625f, 2, true}}}},
      {"two held, leading 40 to 35",
       {0, 0, 1},
       {0, 0, 0},
       {40.0f, 35.0f},
       std::nullopt,
       {{{HOLD, 0.6f, 1, false}, {HOLD, 0.6f, 1, false}, {CONTEST, 0.53125f, 2, true}}}},
      {"two held, trailing 35 to 40",
       {0, 0, free},
       {0, 0, 0},
       {35.0f, 40.0f},
       std::nullopt,
       {{{HOLD, 0.6f, 1, false}, {HOLD, 0.6f, 1, false}, {CONTEST, 0.9625f, 1, false}}}},
      {"one held with an enemy inside",
       {0, free, free},
       {1, 0, 0},
       {0.0f, 0.0f},
       std::nullopt,
       {{{CONTEST, 1.2f, 1, false}, {CONTEST, 1.075f, 1, false}, {CONTEST, 0.9625f, 1, false}}}},
      {"one held, an enemy seen 9 m away",
       {0, free, free},
       {0, 0, 0},
       {0.0f, 0.0f},
       glm::vec3{-18.0f, 0.0f, 9.0f},
       {{{CONTEST, 1.2f, 1, false}, {CONTEST, 1.075f, 1, false}, {CONTEST, 0.9625f, 1, false}}}},
      {"one held, an enemy seen 11 m away",
       {0, free, free},
       {0, 0, 0},
       {0.0f, 0.0f},
       glm::vec3{-18.0f, 0.0f, 11.0f},
       {{{HOLD, 0.4f, 1, false}, {CONTEST, 1.075f, 1, false}, {CONTEST, 0.9625f, 1, false}}}},
  };
  for (const Case& c : cases) {
    SquadWorld world;
    world.mode = modes::new_mode_state(modes::GameMode::Outposts, 4, nullptr);
    ASSERT_EQ(world.mode.zones.size(), 3u);
    world.mode.scores = c.scores;
    for (std::size_t i = 0; i < 3; ++i) {
      world.mode.zones[i].owner = c.owners[i];
      // One count per team: none of the own team 0, and the case's number of enemies.
      world.mode.zones[i].presence = {0, c.enemies_inside[i]};
    }
    world.add_bot(0, 0, {-30.0f, 0.0f, 0.0f});
    SquadTeam team;
    if (c.sighting) team.sightings.push_back({*c.sighting, glm::vec3(0.0f), 0.0f, 4});
    const std::vector<SquadOrder> orders = orders_of(world, team);
    for (std::size_t i = 0; i < 3; ++i) {
      const SquadOrder* zone = find_order(orders, ORDER_ZONE_BASE + static_cast<std::uint32_t>(i));
      ASSERT_NE(zone, nullptr) << c.name << " zone " << i;
      EXPECT_EQ(zone->duty.index(), c.zones[i].tag) << c.name << " zone " << i;
      EXPECT_EQ(duty_point(zone->duty), world.mode.zones[i].position);
      EXPECT_NEAR(zone->weight, c.zones[i].weight, 1e-5f) << c.name << " zone " << i;
      EXPECT_EQ(zone->wanted, c.zones[i].wanted) << c.name << " zone " << i;
      EXPECT_EQ(zone->regroup, c.zones[i].regroup) << c.name << " zone " << i;
      // The tag was compared with a non-fatal check, so a wrong duty makes std::get throw here
      // rather than read the wrong alternative.
      if (c.zones[i].tag == CONTEST) {
        EXPECT_TRUE(std::get<ContestDuty>(zone->duty).objective);
      }
    }
  }
}

// The spot moves every 45 seconds, and the next stop is ordered with less than ten seconds left.
// At 40 s there are 5 left; at 35 s exactly 10, which is too early. At 85 s the second period has
// 85 - 45 = 40 s behind it, so again 5 are left.
TEST(BuildSquadOrders, HotspotContestsTheSpotAndPrepositionsBeforeItMoves) {
  struct Case {
    const char* name;
    float elapsed;
    std::uint64_t stop;
    std::uint8_t level;
    bool next_stop;
  };
  const Case cases[] = {
      {"five seconds before the move", 40.0f, 0, 1, true},
      {"fifteen seconds before", 30.0f, 0, 1, false},
      {"exactly ten seconds before", 35.0f, 0, 1, false},
      {"a Recruit team does not preposition", 40.0f, 0, 0, false},
      {"the last stop wraps to the first", 85.0f, 4, 3, true},
  };
  for (const Case& c : cases) {
    SquadWorld world;
    world.level = c.level;
    world.mode = modes::new_mode_state(modes::GameMode::Hotspot, 4, nullptr);
    // The stop is set by hand and needn't match the elapsed time, which lets the last case reach
    // the wrap from stop 4 to stop 0 at 85 s.
    world.mode.hotspot_stop = c.stop;
    ASSERT_FALSE(world.mode.zones.empty());
    // A position chosen by the test, so the orders have to read it from the zone in the mode state
    // and not from the table of stops.
    const glm::vec3 spot{-6.0f, 0.0f, -9.0f};
    world.mode.zones[0].position = spot;
    world.clock.elapsed = c.elapsed;
    world.add_bot(0, 0, {-30.0f, 0.0f, 0.0f});
    std::vector<SquadOrder> expected{
        {ORDER_ZONE_BASE, 1.4f, ContestDuty{true, spot}, 2, false},
        {ORDER_ZONE_BASE + 1, 0.75f, PaintDuty{spot}, 1, false},
        {ORDER_ZONE_BASE + 2, 0.7f, HoldDuty{spot}, 1, false},
    };
    if (c.next_stop) {
      // The stop gives only x and z, so the expected point is the first node of the graph in that
      // cell, which brings a height to stand at. Its order comes last, after the three for the
      // current spot.
      const modes::ZonePoint& next = modes::HOTSPOT_STOPS[(c.stop + 1) % 5];
      const std::span<const std::uint32_t> cell = nodes_in_cell(world.nav, next.x, next.z);
      ASSERT_FALSE(cell.empty());
      expected.push_back({ORDER_NEXT_STOP, 1.0f,
                          ContestDuty{true, world.nav.nodes[cell.front()].position}, 1, false});
    }
    EXPECT_EQ(orders_of(world), expected) << c.name;
  }
}

TEST(BuildSquadOrders, HarvestGoesForFreeCoresWithinThirtyMetresOfATeamMate) {
  struct Case {
    const char* name;
    float distance;
    std::uint8_t core_team;
    bool taken;
    bool mate_down;
    float weight;  // 0: no order
  };
  const Case cases[] = {
      {"an enemy core 30 m away", 30.0f, 1, false, false, 1.35f},
      {"an enemy core 31 m away", 31.0f, 1, false, false, 0.0f},
      {"the own core, to deny", 10.0f, 0, false, false, 0.8f},
      {"a taken core", 10.0f, 1, true, false, 0.0f},
      {"only a knocked-out team-mate near", 10.0f, 1, false, true, 0.0f},
  };
  for (const Case& c : cases) {
    SquadWorld world;
    world.mode = modes::new_mode_state(modes::GameMode::Harvest, 4, nullptr);
    world.add_bot(0, 0, {-10.0f, 0.0f, 0.0f}).knocked_out = c.mate_down;
    // A living team-mate 40 m farther back, at least 50 m from each core. It keeps the team from
    // being empty when the first bot is down, without being near enough to give an order itself.
    world.add_bot(1, 0, {-10.0f - 40.0f, 0.0f, 0.0f});
    // An enemy 1 m from the core. If enemies counted as near, the cases without an order would get
    // one.
    world.add_bot(4, 1, {-10.0f + c.distance - 1.0f, 0.0f, 0.0f});
    const glm::vec3 at{-10.0f + c.distance, 0.0f, 0.0f};
    world.mode.cores.push_back({0x100005u, at, 0.0f, c.core_team, c.taken, true});
    const std::vector<SquadOrder> orders = orders_of(world);
    // The order id uses only the low part of the core's id, 5 from 0x100005, while the duty keeps
    // the full id.
    const SquadOrder* core = find_order(orders, ORDER_CORE_BASE + 5);
    if (c.weight == 0.0f) {
      EXPECT_EQ(core, nullptr) << c.name;
    } else {
      ASSERT_NE(core, nullptr) << c.name;
      EXPECT_EQ(*core,
                (SquadOrder{ORDER_CORE_BASE + 5, c.weight, CoreDuty{0x100005u, at}, 1, false}))
          << c.name;
    }
    // The general order comes after the cores, whether or not there is a core order. With no
    // sighting it is a regrouping contest for the centre.
    EXPECT_EQ(orders.back(),
              (SquadOrder{ORDER_CENTRE, 0.9f, ContestDuty{false, {0.0f, 2.5f, 0.0f}}, 2, true}))
        << c.name;
  }
  // With a sighting a hunt takes that last place. Only x is held back, from 25 to 17.28; height
  // and z stay as seen.
  SquadWorld world;
  world.mode = modes::new_mode_state(modes::GameMode::Harvest, 4, nullptr);
  world.add_bot(0, 0, {-10.0f, 0.0f, 0.0f});
  SquadTeam seen;
  seen.sightings.push_back({{25.0f, 1.0f, 2.0f}, glm::vec3(0.0f), 0.0f, 5});
  EXPECT_EQ(orders_of(world, seen).back(),
            (SquadOrder{ORDER_HUNT, 1.0f, HuntDuty{{17.28f, 1.0f, 2.0f}}, 2, false}));
}

// An escort's id is 200 plus the person's slot, an answer's 300 plus the sender's. Slot 2 is down
// and slot 5 is on the other team, so neither gets an escort.
TEST(BuildSquadOrders, EscortsLivingPeopleAndAnswersTheirPings) {
  SquadWorld world;
  world.add_bot(0, 0, {-20.0f, 0.0f, 0.0f});
  world.add_person(1, 0, {-20.0f, 0.0f, 2.0f});
  world.add_person(2, 0, {-20.0f, 0.0f, 4.0f}).knocked_out = true;
  world.add_person(3, 0, {-20.0f, 0.0f, 6.0f});
  world.add_person(5, 1, {20.0f, 0.0f, 0.0f});
  const glm::vec3 p{4.0f, 0.0f, 5.0f};
  SquadTeam team;
  const callouts::PingKind kinds[] = {callouts::PingKind::Enemy,  callouts::PingKind::Push,
                                      callouts::PingKind::Hold,   callouts::PingKind::Core,
                                      callouts::PingKind::Moving, callouts::PingKind::Backup};
  for (std::uint8_t k = 0; k < 6; ++k) {
    // All six markers share one place and differ in sender and kind, so each kind's duty can be
    // told apart by its id. Moving and Backup turn into an escort of the sender, and the others
    // use the marked point.
    team.markers.push_back({p, 14.0f, static_cast<std::uint8_t>(10 + k), kinds[k]});
  }
  const std::vector<SquadOrder> orders = orders_of(world, team);
  const std::vector<SquadOrder> tail(orders.end() - 8, orders.end());
  const std::vector<SquadOrder> expected{
      {201, 0.62f, EscortDuty{1}, 1, false}, {203, 0.62f, EscortDuty{3}, 1, false},
      {310, 1.1f, HuntDuty{p}, 1, false},    {311, 1.7f, ContestDuty{false, p}, 2, false},
      {312, 1.6f, HoldDuty{p}, 1, false},    {313, 1.1f, HuntDuty{p}, 1, false},
      {314, 1.0f, EscortDuty{14}, 1, false}, {315, 1.9f, EscortDuty{15}, 2, false},
  };
  EXPECT_EQ(tail, expected);
  EXPECT_EQ(orders.size(), 9u) << "the centre, two escorts and six answers";
}

// The rows work out as weight, plus a role bonus, minus distance / 70, plus 0.2 for the order
// already held; manning multiplies the weight alone. A general bot painting 7 m away gets 1.0 +
// 0.3 - 0.1 = 1.2, or 0.22 + 0.3 - 0.1 = 0.42 when manned at Elite. An escort has no point of its
// own, so a fixed 10 m stands in: 0.62 + 0.15 - 0.143 = 0.627.
TEST(SquadOrderScore, WeighsImportanceManningRoleDistanceAndContinuity) {
  const sim::Champion general = testing::bot_champion(0, 0, {0.0f, 0.0f, 0.0f});
  sim::Champion close = general;
  close.primary = 5;
  sim::Champion far_sighted = general;
  far_sighted.primary = 27;
  const SquadMember unassigned;
  SquadMember on_order;
  on_order.state = SquadMemberState::Active;
  // Matches the id of the paint order below, which is what earns the 0.2 for continuity.
  on_order.order_id = 100;
  const SquadOrder paint{100, 1.0f, PaintDuty{{7.0f, 0.0f, 0.0f}}, 1, false};
  const SquadOrder escort{201, 0.62f, EscortDuty{1}, 1, false};
  const SquadOrder flank{3, 0.8f, FlankDuty{{0.0f, 0.0f, 14.0f}, 16.0f}, 1, false};
  struct Case {
    const char* name;
    const SquadOrder& order;
    bool manned;
    float factor;
    const sim::Champion& bot;
    const SquadMember& member;
    float score;
  };
  const Case cases[] = {
      {"a general bot paints 7 m away", paint, false, 0.5575f, general, unassigned, 1.2f},
      {"manned at Recruit", paint, true, 0.5575f, general, unassigned, 0.7575f},
      {"manned at Elite", paint, true, 0.22f, general, unassigned, 0.42f},
      {"a long-range bot paints", paint, false, 0.22f, far_sighted, unassigned, 0.65f},
      {"continuity", paint, false, 0.22f, general, on_order, 1.4f},
      {"an escort counts 10 m", escort, false, 0.22f, far_sighted, unassigned, 0.62714286f},
      {"a close-range bot flanks", flank, false, 0.22f, close, unassigned, 0.95f},
      {"a long-range bot flanks", flank, false, 0.22f, far_sighted, unassigned, 0.3f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(squad_order_score(c.order, c.manned, c.factor, c.bot, c.member), c.score, 1e-5f)
        << c.name;
  }
}

struct AssignWorld : SquadWorld {
  // This hides the base's team, which is the number of the side. On an AssignWorld, world.team is
  // therefore the squad's state, and the side keeps its default of 0.
  SquadTeam team;
  // Kept from assignment to assignment, as the bot tick keeps it.
  SquadPlanScratch scratch;

  // The squad team is changed in place, so orders and timers carry over from one call to the next.
  // The generator is a copy, so each call with the default starts from the same seed.
  void assign(const std::vector<SquadOrder>& orders, GameRng rng = GameRng{0}) {
    const SquadView v = view();
    assign_squad_orders(v, team, orders, rng, scratch);
  }
  // Refers into the squad team, so a test can set a member up before assign and read the outcome
  // through the same reference.
  SquadMember& member(std::uint8_t slot) { return squad_member(team, slot); }
};

const SquadOrder NEAR_PAINT{100, 1.0f, PaintDuty{{-20.0f, 0.0f, 0.0f}}, 1, false};
const SquadOrder FAR_HOLD{4, 0.5f, HoldDuty{{0.0f, 2.5f, 0.0f}}, 1, false};

TEST(AssignSquadOrders, KeepsAnOrderForFiveSecondsThenCompetesWithAHeadStart) {
  AssignWorld world;
  world.level = 3;
  world.add_bot(0, 0, {-20.0f, 0.0f, 0.0f});
  SquadMember& m = world.member(0);
  m.state = SquadMemberState::Regroup;
  m.rally_point = {-25.0f, 0.0f, 1.0f};
  m.order_id = FAR_HOLD.id;
  // Differs from FAR_HOLD's point on purpose: a kept order must still take its duty from the
  // current list, since targets move while their id stays.
  m.duty = HoldDuty{{5.0f, 0.0f, 5.0f}};
  m.assigned_for = 4.9f;
  world.assign({NEAR_PAINT, FAR_HOLD});
  EXPECT_EQ(m.order_id, FAR_HOLD.id) << "kept under 5 s";
  EXPECT_EQ(m.duty, FAR_HOLD.duty) << "refreshed from the order";
  EXPECT_EQ(m.state, SquadMemberState::Regroup);
  EXPECT_FLOAT_EQ(m.assigned_for, 4.9f);

  m.assigned_for = 5.0f;
  world.assign({NEAR_PAINT, FAR_HOLD});
  EXPECT_EQ(m.order_id, NEAR_PAINT.id) << "free again at 5 s; the near area wins";
  EXPECT_EQ(m.state, SquadMemberState::Active);
  EXPECT_EQ(m.assigned_for, 0.0f);
  EXPECT_EQ(m.duty, NEAR_PAINT.duty);

  // Being chosen again must not restart a regroup under way. The timer goes back to 2.5 rather
  // than 0, so the 5 s limit is reached after another 2.5 s.
  m.state = SquadMemberState::Regroup;
  m.assigned_for = 6.0f;
  world.assign({NEAR_PAINT, FAR_HOLD});
  EXPECT_EQ(m.order_id, NEAR_PAINT.id) << "chosen again";
  EXPECT_EQ(m.state, SquadMemberState::Regroup) << "state and rally stay";
  EXPECT_EQ(m.rally_point, glm::vec3(-25.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(m.assigned_for, 2.5f) << "reconsidered again 2.5 s later";
}

TEST(AssignSquadOrders, ABotWhoseOrderVanishedIsFreeAtOnce) {
  AssignWorld world;
  world.add_bot(0, 0, {-20.0f, 0.0f, 0.0f});
  SquadMember& m = world.member(0);
  m.state = SquadMemberState::Active;
  m.order_id = ORDER_HUNT;
  m.duty = HuntDuty{{10.0f, 0.0f, 0.0f}};
  // Well under the 5 s for which an order is kept, but ORDER_HUNT is not in the list given below,
  // so there is nothing left to keep.
  m.assigned_for = 1.0f;
  world.assign({NEAR_PAINT, FAR_HOLD});
  EXPECT_EQ(m.order_id, NEAR_PAINT.id);
  EXPECT_EQ(m.state, SquadMemberState::Active);
  EXPECT_EQ(m.assigned_for, 0.0f);
}

TEST(AssignSquadOrders, TiesGoToTheEarlierFreeBot) {
  // Both bots score alike for every order; a manned order's weight falls to 0.22 at Elite.
  const SquadOrder first{100, 1.0f, PaintDuty{{-20.0f, 0.0f, 0.0f}}, 1, false};
  // Once the first order is manned, its weight drops from 1.0 to 0.22, so 0.8 wins for the other
  // bot.
  const SquadOrder second{101, 0.8f, PaintDuty{{-20.0f, 0.0f, 0.0f}}, 1, false};
  for (const bool reversed : {false, true}) {
    AssignWorld world;
    world.level = 3;
    // Swapping the slots while the list order stays the same shows that the tie is settled by
    // place in the list and not by slot number.
    const std::uint8_t a = reversed ? 3 : 1;
    const std::uint8_t b = reversed ? 1 : 3;
    // Both bots are 4 m from the shared point, on opposite sides, so distance can't separate them.
    world.add_bot(a, 0, {-20.0f, 0.0f, 4.0f});
    world.add_bot(b, 0, {-20.0f, 0.0f, -4.0f});
    world.assign({first, second});
    EXPECT_EQ(world.member(a).order_id, first.id) << "earlier in the list: slot " << int(a);
    EXPECT_EQ(world.member(b).order_id, second.id);
  }
}

TEST(AssignSquadOrders, PeopleNearAnObjectiveManItAndBotsGoElsewhere) {
  // 6 m and 8.5 m from the zone; the reach within which a person mans an objective lies between.
  // At 6 m the zone's weight falls from 1.0 to 0.22, below the 0.7 of the other order.
  for (const float person_x : {-14.0f, -11.5f}) {
    AssignWorld world;
    world.level = 3;
    world.add_bot(0, 0, {-20.0f, 0.0f, 0.0f});
    world.add_person(1, 0, {person_x, 0.0f, 0.0f});
    const SquadOrder zone{10, 1.0f, ContestDuty{true, {-20.0f, 0.0f, 0.0f}}, 1, false};
    const SquadOrder other{11, 0.7f, HoldDuty{{-20.0f, 0.0f, 0.0f}}, 1, false};
    world.assign({zone, other});
    const bool mans = person_x == -14.0f;
    EXPECT_EQ(world.member(0).order_id, mans ? other.id : zone.id)
        << "person " << -20.0f - person_x << " m from the zone";
    EXPECT_EQ(world.member(1).state, SquadMemberState::Unassigned) << "people get no order";
  }
}

TEST(AssignSquadOrders, GivesEveryBotOfTheTeamAnOrderDownOrNotWithOneDrawPerPair) {
  AssignWorld world;
  world.add_bot(0, 0, {-20.0f, 0.0f, 0.0f}).knocked_out = true;
  world.add_bot(2, 0, {-22.0f, 0.0f, 0.0f});
  world.add_bot(4, 1, {20.0f, 0.0f, 0.0f});
  const std::vector<SquadOrder> orders{
      NEAR_PAINT, FAR_HOLD, {ORDER_ESCORT_BASE + 1, 0.62f, EscortDuty{1}, 1, false}};
  // Kept outside assign(), which takes its generator by value and would hide the draws.
  GameRng rng{7};
  const GameRng before = rng;
  const SquadView v = world.view();
  assign_squad_orders(v, world.team, orders, rng, world.scratch);
  // Each round scores every free bot against every order: 2 x 3 = 6 draws, then 3 for the bot that
  // is left. The knocked-out bot takes part, and team 1's bot costs no draw.
  EXPECT_EQ(testing::draws_between(before, rng), 9) << "2 bots x 3 orders, then 1 x 3";
  EXPECT_NE(world.member(0).state, SquadMemberState::Unassigned);
  EXPECT_NE(world.member(2).state, SquadMemberState::Unassigned);
  EXPECT_EQ(world.member(4).state, SquadMemberState::Unassigned) << "the other team's bot";
  for (std::uint8_t i = 8; i < 16; ++i)
    EXPECT_EQ(world.member(i).state, SquadMemberState::Unassigned);

  GameRng untouched{7};
  assign_squad_orders(v, world.team, {}, untouched, world.scratch);
  // The state still equals the seed, so an empty order list leaves the generator as it was.
  EXPECT_EQ(untouched.state, 7u) << "no orders, no draws";
}

}  // namespace
}  // namespace quillmere::bots
