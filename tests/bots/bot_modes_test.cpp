// The mode behaviours on the real arena's graph: evading, fighting at a distance, refilling,
// working without an order, and the chase's lane limit.
#include "bots/bot_modes.hpp"

#include <gtest/gtest.h>

#include "abilities/intel.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "support/bot_fixtures.hpp"
#include "support/real_nav.hpp"

namespace quillmere::bots {
namespace {

using catalogue::HandlingKind;
using testing::bot_champion;
using testing::real_arena;
using testing::real_floor_point;
using testing::real_nav;
using testing::tuning_at;

class ModeWorld : public ::testing::Test {
 protected:
  ModeWorld() : paint_(paint::paint_grid_new(real_arena())) {}

  // Runs one 0.016 s frame of the mode behaviour with level 3 tuning and no other champions in
  // view. The brain and the random generator are passed on to be changed, so tests read the result
  // from them as well as from the returned wish.
  ModeWish act(const sim::Champion& champion, BotBrain& brain,
               const std::optional<EnemyMemory>& target = std::nullopt) {
    const BotView view{real_arena(), paint_, real_nav(), {}, mode_, intel_, {}, {}, {}};
    const skill::BotTuning tuning = tuning_at(3);
    const ModeContext context{champion, brain, view, team_, tuning, rng_,           0.016f,
                              target,   {},    {},   0.05f, 20,     threat_sectors_};
    return act_out_mode(context);
  }

  paint::PaintGrid paint_;
  modes::ModeState mode_;
  abilities::Intel intel_;
  SquadTeam team_;
  GameRng rng_;
  std::vector<std::uint32_t> threat_sectors_;
};

TEST_F(ModeWorld, AnEvadingBotOnTheHazardsCentreMovesBackwards) {
  const sim::Champion champion = bot_champion(1, 0, real_floor_point({-20.0f, 0.0f, 0.0f}));
  BotBrain brain;
  brain.task.mode = BotMode::Evade;
  // The hazard's centre is the bot's own position, so the direction away from it has zero length
  // and a fallback is needed.
  brain.goal_point = champion.position;
  brain.task.move_target = glm::vec3(5.0f);
  const ModeWish wish = act(champion, brain);
  ASSERT_TRUE(wish.direct_move);
  // Yaw 0 faces -z: backwards is +z.
  EXPECT_NEAR(wish.direct_move->x, 0.0f, 1e-6f);
  // The wish is a ground-plane vector: its y part carries world z.
  EXPECT_NEAR(wish.direct_move->y, 1.0f, 1e-6f);
  EXPECT_FALSE(brain.task.move_target);
}

TEST_F(ModeWorld, AWorkingBotWithoutAnOrderHeadsForTheCentre) {
  const sim::Champion champion = bot_champion(1, 0, real_floor_point({-20.0f, 0.0f, 0.0f}));
  BotBrain brain;
  const ModeWish wish = act(champion, brain);
  EXPECT_FALSE(wish.direct_move);
  EXPECT_EQ(brain.task.move_target, glm::vec3(0.0f, 2.5f, 0.0f));
}

TEST_F(ModeWorld, ARefillingBotInItsOwnPaintStaysAndDoesNotSearch) {
  sim::Champion champion = bot_champion(1, 0, real_floor_point({-20.0f, 0.0f, 0.0f}));
  champion.footing = sim::Footing::OwnPaint;
  BotBrain brain;
  brain.task.mode = BotMode::Refill;
  brain.task.move_target = glm::vec3(3.0f);
  // Copied to compare afterwards: an unchanged generator state shows that no random search for a
  // spot took place.
  const GameRng before = rng_;
  act(champion, brain);
  EXPECT_FALSE(brain.task.move_target);
  EXPECT_FALSE(brain.task.spot);
  EXPECT_EQ(rng_.state, before.state);
}

EnemyMemory seen_at(glm::vec3 position) {
  EnemyMemory entry;
  entry.enemy = 2;
  entry.position = position;
  entry.visible = true;
  entry.since_seen = 0.0f;
  entry.confidence = 1.0f;
  return entry;
}

TEST_F(ModeWorld, ABrushBotNearAVisibleTargetStandsStill) {
  sim::Champion champion = bot_champion(1, 0, real_floor_point({-20.0f, 0.0f, 0.0f}));
  champion.stats.handling = HandlingKind::Brush;
  champion.stats.primary.shot_speed = 10.0f;
  BotBrain brain;
  brain.task.mode = BotMode::Fight;
  brain.task.move_target = glm::vec3(3.0f);
  // At shot speed 10 a brush engages at 0.55 x 5 = 2.75 m. The target at 6 m is farther than that,
  // and the bot is still expected to hold its place.
  const ModeWish wish = act(champion, brain, seen_at(champion.position + glm::vec3(6.0f, 0, 0)));
  // An empty wish would fail here too: the bot must ask for a zero move, which differs from giving
  // no direct move.
  EXPECT_EQ(wish.direct_move, glm::vec2(0.0f));
  EXPECT_FALSE(brain.task.move_target);
}

TEST_F(ModeWorld, AStrafeIntoAWallTurnsAroundAtOnce) {
  sim::Champion champion = bot_champion(1, 0, real_floor_point({-20.0f, 0.0f, 0.0f}));
  champion.stats.primary.shot_speed = 20.0f;
  champion.against_wall = true;
  BotBrain brain;
  brain.task.mode = BotMode::Fight;
  brain.strafe_sign = 1.0f;
  // Both timers have far more left than the 0.016 s frame, so the turn can come only from the wall
  // contact.
  brain.strafe_timer = 5.0f;
  brain.hop_timer = 5.0f;
  // The target is put exactly at the engage distance, so neither closing in nor backing off is
  // called for.
  const float engage = engage_distance(champion);
  const ModeWish wish =
      act(champion, brain, seen_at(champion.position + glm::vec3(engage, 0.0f, 0.0f)));
  ASSERT_TRUE(wish.direct_move);
  EXPECT_FLOAT_EQ(brain.strafe_sign, -1.0f);
  // The new 0.4 s replaces the 5 s left over, which gives the new direction a short run of its
  // own.
  EXPECT_FLOAT_EQ(brain.strafe_timer, 0.4f);
}

TEST(EngageDistance, ScalesThePreferredRangeByHandlingKind) {
  struct Case {
    HandlingKind kind;
    float expected;
  };
  // Shot speed 20: preferred range 0.64 x 20 for the default kinds, 0.5 x 20 for brushes.
  const Case cases[] = {{HandlingKind::Automatic, 0.6f * 12.8f},
                        {HandlingKind::Shotgun, 0.45f * 12.8f},
                        {HandlingKind::Brush, 0.55f * 10.0f},
                        {HandlingKind::Roller, 1.5f},
                        {HandlingKind::Blade, 1.5f}};
  // The table works out to 7.68 m for automatics, 5.76 m for shotguns and 5.5 m for brushes,
  // against a flat 1.5 m for rollers and blades.
  for (const Case& c : cases) {
    sim::Champion champion;
    champion.stats.handling = c.kind;
    champion.stats.primary.shot_speed = 20.0f;
    EXPECT_FLOAT_EQ(engage_distance(champion), c.expected) << static_cast<int>(c.kind);
  }
}

TEST(LaneLimit, AChaseStopsShortOfTheEnemysDeepHalf) {
  EXPECT_FLOAT_EQ(lane_limited({25.0f, 0.0f, 3.0f}, 0).x, LANE_LIMIT_X);
  EXPECT_FLOAT_EQ(lane_limited({-25.0f, 0.0f, 3.0f}, 1).x, -LANE_LIMIT_X);
  EXPECT_FLOAT_EQ(lane_limited({10.0f, 0.0f, 3.0f}, 0).x, 10.0f);
  // For team 1 the limit lies on the negative side, so x = 25 is in its own half and stays
  // unchanged.
  EXPECT_FLOAT_EQ(lane_limited({25.0f, 0.0f, 3.0f}, 1).x, 25.0f);
}

}  // namespace
}  // namespace quillmere::bots
