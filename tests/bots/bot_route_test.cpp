// Route planning within the frame's budget, waypoint reach, arrival, the stuck escalation and
// keeping team-mates apart, on the real arena's graph.
#include "bots/bot_route.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "abilities/intel.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "support/bot_fixtures.hpp"
#include "support/real_nav.hpp"

namespace quillmere::bots {
namespace {

using testing::bot_champion;
using testing::real_arena;
using testing::real_floor_point;
using testing::real_nav;
using testing::tuning_at;

class RouteWorld : public ::testing::Test {
 protected:
  RouteWorld() : paint_(paint::paint_grid_new(real_arena())) {}

  // The view is rebuilt for each call from the fixture's members, so it shows their current state.
  // The champions span does not own its list, which must outlive the view.
  BotView view(std::span<const sim::Champion* const> champions = {}) const {
    return BotView{real_arena(), paint_, real_nav(), {}, mode_, intel_, champions, {}, {}};
  }

  paint::PaintGrid paint_;
  modes::ModeState mode_;
  abilities::Intel intel_;
  SquadTeam team_;
  BotStats stats_;
  PathSearchScratch search_;
  GameRng rng_;
};

TEST_F(RouteWorld, AnExhaustedBudgetKeepsTheOldRoute) {
  const sim::Champion champion = bot_champion(1, 0, real_floor_point({-20.0f, 0.0f, 0.0f}));
  BotBrain brain;
  brain.task.move_target = real_floor_point({-10.0f, 0.0f, 4.0f});
  const std::vector<Waypoint> old_route{{0, real_floor_point({-19.0f, 0.0f, 0.0f})}};
  brain.task.path = old_route;
  // With a budget of 0 no search may run, so the bot has to go on with the route it holds.
  std::uint32_t budget = 0;
  follow_route(champion, brain, view(), team_, tuning_at(3), rng_, budget, search_, stats_, 0.016f);
  EXPECT_EQ(brain.task.path, old_route);
  EXPECT_EQ(stats_.routes, 0u);

  budget = 1;
  follow_route(champion, brain, view(), team_, tuning_at(3), rng_, budget, search_, stats_, 0.016f);
  // One search uses up one unit of the budget and is counted once in the stats.
  EXPECT_EQ(budget, 0u);
  EXPECT_EQ(stats_.routes, 1u);
  EXPECT_NE(brain.task.path, old_route);
  EXPECT_EQ(brain.task.route_goal, nearest_node(real_nav(), *brain.task.move_target));
  // The planned route is also recorded for the team, under the bot's slot 1.
  EXPECT_FALSE(team_.member_sectors[1].empty());
}

TEST_F(RouteWorld, WaypointReachDependsOnTheNextWaypointAndHeight) {
  const glm::vec3 at{0.0f, 1.0f, 0.0f};
  struct Case {
    const char* name;
    glm::vec3 offset;
    NavEdgeKind next;
    bool reached;
  };
  // The first two differ in the next edge alone: a climb asks for a closer approach. In the third
  // the horizontal distance is 0, so the height difference of 1 m decides.
  const Case cases[] = {
      {"0.8 m away and 0.5 m below, walk next", {0.8f, -0.5f, 0.0f}, NavEdgeKind::Walk, true},
      {"0.8 m away and 0.5 m below, climb next", {0.8f, -0.5f, 0.0f}, NavEdgeKind::Climb, false},
      {"1 m straight below", {0.0f, -1.0f, 0.0f}, NavEdgeKind::Walk, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::Champion champion = bot_champion(1, 0, at);
    BotBrain brain;
    brain.task.move_target = at + glm::vec3(10.0f, 0.0f, 0.0f);
    // The goal matches the target, the repath timer has time left and the budget is 0, so nothing
    // replaces the hand-made path during the call.
    brain.task.route_goal = nearest_node(real_nav(), *brain.task.move_target);
    brain.repath_timer = 5.0f;
    brain.task.path = {{0, at + c.offset, NO_INDEX, NavEdgeKind::Walk},
                       {0, at + glm::vec3(5.0f, 0.0f, 0.0f), NO_INDEX, c.next}};
    std::uint32_t budget = 0;
    follow_route(champion, brain, view(), team_, tuning_at(3), rng_, budget, search_, stats_,
                 0.016f);
    EXPECT_EQ(brain.task.path_index, c.reached ? 1u : 0u);
  }
}

TEST_F(RouteWorld, ArrivesOnlyAtTheEndOfARouteToTheCurrentGoal) {
  sim::Champion champion = bot_champion(1, 0, real_floor_point({-20.0f, 0.0f, 0.0f}));
  BotBrain brain;
  brain.task.move_target = real_floor_point({-16.0f, 0.0f, 0.0f});
  // No budget, no route: standing still is not arriving.
  std::uint32_t budget = 0;
  follow_route(champion, brain, view(), team_, tuning_at(3), rng_, budget, search_, stats_, 0.016f);
  EXPECT_FALSE(brain.route_done);

  budget = 1;
  follow_route(champion, brain, view(), team_, tuning_at(3), rng_, budget, search_, stats_, 0.016f);
  ASSERT_FALSE(brain.task.path.empty());
  champion.position = brain.task.path.back().position;
  // Put on the last waypoint with the index to match, the bot arrives without walking the route;
  // budget 0 keeps the same route in place.
  brain.task.path_index = static_cast<std::uint32_t>(brain.task.path.size() - 1);
  budget = 0;
  follow_route(champion, brain, view(), team_, tuning_at(3), rng_, budget, search_, stats_, 0.016f);
  EXPECT_TRUE(brain.route_done);
}

TEST_F(RouteWorld, AStuckBotJumpsThenBlocksTheEdge) {
  const sim::Champion champion = bot_champion(1, 0, real_floor_point({-20.0f, 0.0f, 0.0f}));
  BotBrain brain;
  brain.task.move_target = real_floor_point({-10.0f, 0.0f, 0.0f});
  std::uint32_t budget = 1;
  follow_route(champion, brain, view(), team_, tuning_at(3), rng_, budget, search_, stats_, 0.016f);
  ASSERT_FALSE(brain.task.path.empty());
  // The stuck point equals the position, and the champion is const, so the checks measure no
  // progress.
  brain.stuck_point = champion.position;
  std::vector<bool> jumps;
  // Ticks of 0.6 s end at 0.6, 1.2, 1.8 and 2.4 s; the fourth drops the route, so the fifth is not
  // run.
  for (int tick = 0; tick < 5 && !brain.task.path.empty(); ++tick) {
    // Without budget the dropped route cannot be replaced, so the loop ends on the empty path.
    budget = 0;
    jumps.push_back(follow_route(champion, brain, view(), team_, tuning_at(3), rng_, budget,
                                 search_, stats_, 0.6f)
                        .jump);
  }
  // Checks at 1.2 s (jump) and 2.4 s (block, dropping the route).
  EXPECT_EQ(jumps, (std::vector<bool>{false, true, false, false}));
  EXPECT_TRUE(brain.task.path.empty());
  EXPECT_FALSE(brain.task.route_goal);
  EXPECT_EQ(brain.stuck_count, 2u);
}

TEST(Separation, TeamMatesHalfAMetreApartArePushedApart) {
  const sim::Champion a = bot_champion(1, 0, {0.0f, 0.0f, 0.0f});
  const sim::Champion b = bot_champion(3, 0, {0.5f, 0.0f, 0.0f});
  // The enemy stands between the two, nearer to the first than its team-mate is. If it counted,
  // the pushes could not be expected to come out equal and opposite.
  const sim::Champion enemy = bot_champion(2, 1, {0.2f, 0.0f, 0.0f});
  // The list includes the champion being separated, which must skip itself: its distance to itself
  // is 0 and gives no direction.
  const std::vector<const sim::Champion*> champions{&a, &b, &enemy};
  const glm::vec2 pushed_a = separate(a, champions, glm::vec2(0.0f));
  const glm::vec2 pushed_b = separate(b, champions, glm::vec2(0.0f));
  EXPECT_NEAR(pushed_a.x, -0.8f, 1e-5f);
  EXPECT_NEAR(pushed_b.x, 0.8f, 1e-5f);
  EXPECT_FLOAT_EQ(pushed_a.y, 0.0f);
}

}  // namespace
}  // namespace quillmere::bots
