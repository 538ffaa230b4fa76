// Barrier walls: their shape and their removal when their life runs out.
#include "devices/barrier.hpp"

#include <gtest/gtest.h>

#include "eng/app/app.hpp"
#include "eng/app/minimal_plugins.hpp"

namespace quillmere::devices {
namespace {

TEST(Barrier, ShapeFollowsTheLongAxis) {
  // The position is the middle of the wall's base: with a height of 3 the centre is at y = 2 + 1.5
  // = 3.5. The length of 4 reaches 2 to each side in x, from -1 to 3, and the thickness of 0.3
  // reaches 0.15 in z.
  const Barrier along_x{{1.0f, 2.0f, 3.0f}, 4.0f, 5.0f, 0, false};
  EXPECT_EQ(barrier_transform(along_x).scale, (glm::vec3{4.0f, 3.0f, 0.3f}));
  EXPECT_EQ(barrier_transform(along_x).translation, (glm::vec3{1.0f, 3.5f, 3.0f}));
  EXPECT_EQ(barrier_min(along_x), (glm::vec3{-1.0f, 2.0f, 2.85f}));
  EXPECT_EQ(barrier_max(along_x), (glm::vec3{3.0f, 5.0f, 3.15f}));
  // The last field turns the wall, so the length of 6 now runs along z and the thickness along x.
  const Barrier along_z{{0.0f, 0.0f, 0.0f}, 6.0f, 5.0f, 1, true};
  EXPECT_EQ(barrier_transform(along_z).scale, (glm::vec3{0.3f, 3.0f, 6.0f}));
  EXPECT_EQ(barrier_min(along_z), (glm::vec3{-0.15f, 0.0f, -3.0f}));
}

// An app with a fixed frame time and update_barriers as the one system added here, so the life of
// a wall can be counted in updates.
struct BarrierWorld {
  eng::App app;
  explicit BarrierWorld(double frame) {
    app.add_plugins(eng::MinimalPlugins{});
    app.insert_resource(eng::TimeUpdateStrategy::manual(frame));
    app.add_systems(eng::Update, {eng::system<update_barriers>()});
  }
  std::size_t walls() {
    eng::Query<const Barrier&> query(app.world(), {});
    std::size_t n = 0;
    query.for_each([&](auto&&...) { ++n; });
    return n;
  }
  void spawn(std::uint8_t team, float life) {
    eng::CommandQueue queue;
    eng::Commands commands(app.world(), queue);
    spawn_barrier(commands, {0.0f, 0.0f, 0.0f}, false, team, life, 4.0f);
    // The spawn is only queued until this call; without it walls() would not see the new entity.
    queue.apply(app.world());
  }
};

TEST(UpdateBarriers, RemovesTheWallOnTheFrameItsLifeRunsOut) {
  // Steps of 0.125 s are exact in binary, so the fourth brings 0.5 s to exactly zero. The wall of
  // 0.6 s has about 0.1 s left then and goes on the fifth.
  BarrierWorld w(0.125);
  w.spawn(0, 0.5f);
  w.spawn(1, 0.6f);
  ASSERT_EQ(w.walls(), 2u);
  w.app.update();
  w.app.update();
  w.app.update();
  EXPECT_EQ(w.walls(), 2u);
  w.app.update();
  EXPECT_EQ(w.walls(), 1u);
  w.app.update();
  EXPECT_EQ(w.walls(), 0u);
}

TEST(SpawnBarrier, RefusesAWallOfNoTeam) {
  BarrierWorld w(0.1);
  // Teams are 0 and 1; for 2 no entity is made at all.
  w.spawn(2, 5.0f);
  EXPECT_EQ(w.walls(), 0u);
}

}  // namespace
}  // namespace quillmere::devices
