// Deferred commands: closures small enough to live in the command and those that do not.
#include "eng/ecs/commands.hpp"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "eng/ecs/world.hpp"

namespace {

struct Trace {
  std::vector<std::string> lines;
};

// Each kind of closure must run once, in the order pushed, through the queue's moves, and free
// what it owns once.
TEST(CommandQueue, RunsInlineHeapAndMoveOnlyClosuresOnceInOrder) {
  eng::World world;
  world.insert_resource(Trace{});
  auto owned = std::make_shared<int>(7);
  std::array<char, eng::Command::INLINE_BYTES + 1> big{};
  big.back() = 'b';
  {
    eng::CommandQueue queue;
    queue.push([](eng::World& w) { w.resource_mut<Trace>()->lines.push_back("small"); });
    queue.push([big](eng::World& w) {
      w.resource_mut<Trace>()->lines.push_back(std::string("large ") + big.back());
    });
    queue.push([p = std::make_unique<int>(3), owned](eng::World& w) {
      w.resource_mut<Trace>()->lines.push_back("move-only " + std::to_string(*p + *owned));
    });
    // Enough pushes to move the first ones as the list grows.
    for (int i = 0; i < 40; ++i) queue.push([](eng::World&) {});
    EXPECT_EQ(owned.use_count(), 2);
    queue.apply(world);
    EXPECT_TRUE(queue.is_empty());
  }
  EXPECT_EQ(owned.use_count(), 1);
  EXPECT_EQ(world.resource<Trace>()->lines,
            (std::vector<std::string>{"small", "large b", "move-only 10"}));
}

}  // namespace
