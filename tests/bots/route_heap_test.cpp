// The route search's open list moves its entries as the standard heap does, ties included, so a
// search expands the same nodes in the same order.
#include "bots/route_heap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace quillmere::bots {
namespace {

struct Later {
  bool operator()(const RouteHeapEntry& a, const RouteHeapEntry& b) const { return a.f > b.f; }
};

bool same(std::span<const RouteHeapEntry> a, const std::vector<RouteHeapEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RouteHeapEntry& x, const RouteHeapEntry& y) {
                      return x.f == y.f && x.node == y.node;
                    });
}

struct HeapCase {
  const char* name;
  std::uint32_t seed;
  // f is drawn from this many values, so a small number gives many ties.
  std::uint32_t distinct_f;
  // Out of 100 steps, how many push rather than pop.
  std::uint32_t push_share;
};

constexpr HeapCase HEAP_CASES[] = {
    {"all f equal", 1, 1, 60},
    {"few f values, growing", 2, 3, 70},
    {"few f values, staying small", 3, 4, 50},
    {"mostly distinct f", 4, 100000, 60},
    {"draining often to one or two entries", 5, 5, 40},
};

TEST(RouteHeap, PushesAndPopsLeaveEveryEntryWhereTheStandardHeapDoes) {
  for (const HeapCase& c : HEAP_CASES) {
    std::mt19937 rng(c.seed);
    // Storage smaller than the list grows to, so it grows while it works.
    std::vector<RouteHeapEntry> storage(3);
    RouteOpenList ours(storage);
    std::vector<RouteHeapEntry> standard;
    std::uint32_t next_node = 0;
    for (int step = 0; step < 4000; ++step) {
      if (standard.empty() || rng() % 100 < c.push_share) {
        const RouteHeapEntry entry{static_cast<float>(rng() % c.distinct_f) * 0.25f, next_node++};
        ours.push(entry);
        standard.push_back(entry);
        std::push_heap(standard.begin(), standard.end(), Later{});
      } else {
        std::pop_heap(standard.begin(), standard.end(), Later{});
        const RouteHeapEntry expected = standard.back();
        standard.pop_back();
        const RouteHeapEntry popped = ours.pop();
        ASSERT_EQ(popped.node, expected.node) << c.name << " at step " << step;
      }
      ASSERT_TRUE(same(ours.entries(), standard)) << c.name << " at step " << step;
    }
  }
}

}  // namespace
}  // namespace quillmere::bots
