// Champion hit boxes, the enemy filter and collecting boxes from a query.
#include "sim/hit_boxes.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "eng/ecs/query.hpp"
#include "eng/ecs/world.hpp"

namespace quillmere {
namespace {

// Checks the box made from a champion, the enemy filter, and the gathering of boxes from a query.
// The position is the middle of the box's base: 0.4 to each side in x and z and 1.8 up, so y runs
// from 2.0 to 3.8, or to 2.5 when submerged.
TEST(HitBoxes, SubmergedChampionsAreHalfAMetreTallAndKnockedOutOnesAreNoEnemies) {
  sim::Champion champion;
  champion.position = {1.0f, 2.0f, 3.0f};
  champion.team = 1;
  sim::ChampionHitBox box = sim::hit_box_of(champion);
  EXPECT_EQ(box.min, glm::vec3(0.6f, 2.0f, 2.6f));
  EXPECT_EQ(box.max, glm::vec3(1.4f, 3.8f, 3.4f));
  champion.submerged = true;
  box = sim::hit_box_of(champion);
  EXPECT_EQ(box.max.y, 2.5f);
  EXPECT_TRUE(sim::is_enemy(box, 0));
  EXPECT_FALSE(sim::is_enemy(box, 1));
  champion.knocked_out = true;
  EXPECT_FALSE(sim::is_enemy(sim::hit_box_of(champion), 0));
}

TEST(CollectHitBoxes, ReplacesTheListWithOneBoxPerChampionInQueryOrderKnockedOutIncluded) {
  eng::World world;
  for (std::uint8_t slot : {4, 1, 7}) {
    sim::Champion champion;
    champion.slot = slot;
    champion.team = slot % 2;
    champion.knocked_out = slot == 1;
    world.spawn(champion, sim::Intent{});
  }
  // A list kept from an earlier frame: its old boxes must go.
  std::vector<sim::ChampionHitBox> boxes(5, sim::ChampionHitBox{{}, {}, 9, 1, false});
  sim::collect_hit_boxes(eng::Query<const sim::Champion&, const sim::Intent&>(world, {}), boxes);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].slot, 4);
  EXPECT_EQ(boxes[1].slot, 1);
  EXPECT_TRUE(boxes[1].knocked_out);
  // Slots 1 and 7 are both on team 1, as slot % 2 gives 1. Only the knockout keeps slot 1 from
  // being an enemy of team 0.
  EXPECT_FALSE(sim::is_enemy(boxes[1], 0));
  EXPECT_TRUE(sim::is_enemy(boxes[2], 0));
}

}  // namespace
}  // namespace quillmere
