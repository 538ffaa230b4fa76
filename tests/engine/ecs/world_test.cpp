// Entity lifetime, components, resources, hierarchy and observers.
#include "eng/ecs/world.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Position {
  float x = 0, y = 0;
};
struct Name {
  std::string text;
};
struct Counter {
  int value = 0;
};

TEST(WorldEntities, StaleIdAfterDespawnNamesNothingEvenWhenSlotIsReused) {
  eng::World world;
  const eng::Entity old = world.spawn(Position{1, 2});
  ASSERT_TRUE(world.despawn(old));
  const eng::Entity reused = world.spawn(Position{3, 4});

  EXPECT_EQ(reused.index, old.index);
  EXPECT_NE(reused, old);
  EXPECT_FALSE(world.is_alive(old));
  EXPECT_EQ(world.get<Position>(old), nullptr);
  EXPECT_FALSE(world.despawn(old));
  EXPECT_EQ(world.insert(old, Name{"ghost"}), nullptr);
  EXPECT_FALSE(world.has<Name>(reused));
  EXPECT_EQ(world.get<Position>(reused)->x, 3);
  EXPECT_EQ(world.entity_count(), 1u);
}

TEST(WorldEntities, InsertReplacesAndRemoveDropsOnlyThatComponent) {
  eng::World world;
  const eng::Entity e = world.spawn(Position{1, 1}, Name{"a"});
  world.insert(e, Position{5, 5});
  EXPECT_EQ(world.get<Position>(e)->x, 5);
  EXPECT_TRUE(world.remove<Position>(e));
  EXPECT_FALSE(world.remove<Position>(e));
  EXPECT_FALSE(world.has<Position>(e));
  EXPECT_EQ(world.get<Name>(e)->text, "a");
}

TEST(WorldEntities, MoveOnlyComponentsAreDestroyedOnDespawn) {
  eng::World world;
  auto shared = std::make_shared<int>(7);
  const eng::Entity e = world.spawn(std::make_unique<std::shared_ptr<int>>(shared));
  EXPECT_EQ(shared.use_count(), 2);
  world.despawn(e);
  EXPECT_EQ(shared.use_count(), 1);
}

TEST(WorldEntities, ManyRemovalsKeepTheRestReachable) {
  eng::World world;
  std::vector<eng::Entity> all;
  for (int i = 0; i < 1000; ++i) all.push_back(world.spawn(Counter{i}));
  for (int i = 0; i < 1000; i += 3) world.despawn(all[i]);
  for (int i = 0; i < 1000; ++i) {
    const Counter* c = world.get<Counter>(all[i]);
    if (i % 3 == 0) {
      EXPECT_EQ(c, nullptr);
    } else {
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->value, i);
    }
  }
}

TEST(WorldResources, InsertReadWriteRemove) {
  eng::World world;
  EXPECT_EQ(world.resource<Counter>(), nullptr);
  world.insert_resource(Counter{3});
  EXPECT_EQ(world.resource<Counter>()->value, 3);
  world.resource_mut<Counter>()->value = 4;
  EXPECT_EQ(world.init_resource<Counter>().value, 4);  // init keeps an existing value
  EXPECT_TRUE(world.remove_resource<Counter>());
  EXPECT_FALSE(world.has_resource<Counter>());
}

TEST(WorldResources, OnlyMutableAccessMovesTheChangeTick) {
  eng::World world;
  world.insert_resource(Counter{});
  const eng::Tick inserted = world.resource_ticks<Counter>()->changed;
  world.increment_change_tick();
  (void)world.resource<Counter>();
  EXPECT_EQ(world.resource_ticks<Counter>()->changed, inserted);
  world.resource_mut<Counter>();
  EXPECT_GT(world.resource_ticks<Counter>()->changed, inserted);
  EXPECT_EQ(world.resource_ticks<Counter>()->added, inserted);
}

TEST(WorldHierarchy, DespawnTakesTheWholeSubtreeAndUnlinksFromParent) {
  eng::World world;
  const eng::Entity root = world.spawn(Name{"root"});
  const eng::Entity mid = world.spawn(Name{"mid"});
  const eng::Entity leaf = world.spawn(Name{"leaf"});
  const eng::Entity sibling = world.spawn(Name{"sibling"});
  world.add_child(root, mid);
  world.add_child(mid, leaf);
  world.add_child(root, sibling);

  world.despawn(mid);
  EXPECT_FALSE(world.is_alive(mid));
  EXPECT_FALSE(world.is_alive(leaf));
  EXPECT_TRUE(world.is_alive(sibling));
  ASSERT_NE(world.children_of(root), nullptr);
  EXPECT_EQ(*world.children_of(root), std::vector<eng::Entity>{sibling});

  world.despawn(root);
  EXPECT_EQ(world.entity_count(), 0u);
}

TEST(WorldHierarchy, DescendantsComeLevelByLevel) {
  eng::World w;
  const eng::Entity root = w.spawn(), a = w.spawn(), b = w.spawn(), c = w.spawn(), d = w.spawn();
  w.add_child(root, a);
  w.add_child(root, b);
  w.add_child(a, c);
  w.add_child(b, d);
  EXPECT_EQ(w.descendants_breadth_first(root), (std::vector<eng::Entity>{a, b, c, d}));
  EXPECT_EQ(w.descendants_breadth_first(b), (std::vector<eng::Entity>{d}));
  EXPECT_TRUE(w.descendants_breadth_first(c).empty());
}

TEST(WorldHierarchy, ReparentingMovesTheChild) {
  eng::World world;
  const eng::Entity a = world.spawn();
  const eng::Entity b = world.spawn();
  const eng::Entity child = world.spawn();
  world.add_child(a, child);
  world.add_child(b, child);
  EXPECT_EQ(world.parent_of(child), b);
  EXPECT_TRUE(world.children_of(a)->empty());
  EXPECT_EQ(world.children_of(b)->size(), 1u);
  world.remove_parent(child);
  EXPECT_TRUE(world.parent_of(child).is_null());
}

struct SceneReady {
  int id = 0;
};

TEST(WorldObservers, FireOnTheirOwnEntityOnlyAndGoWithIt) {
  eng::World world;
  const eng::Entity watched = world.spawn();
  const eng::Entity other = world.spawn();
  std::vector<int> seen;
  world.observe<SceneReady>(watched, [&](eng::World&, eng::Entity e, const SceneReady& ev) {
    EXPECT_EQ(e, watched);
    seen.push_back(ev.id);
  });
  world.trigger(other, SceneReady{1});
  world.trigger(watched, SceneReady{2});
  EXPECT_EQ(seen, std::vector<int>{2});

  world.despawn(watched);
  const eng::Entity reused = world.spawn();
  world.trigger(reused, SceneReady{3});
  world.trigger(watched, SceneReady{4});
  EXPECT_EQ(seen, std::vector<int>{2});
}

}  // namespace
