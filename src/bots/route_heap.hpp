// The route search's open list: a binary min-heap on f that moves its entries exactly as
// std::push_heap and std::pop_heap (libstdc++) do with a greater-than comparison, so entries of
// equal f leave in the same order and a search expands the same nodes. Only the choice between
// two children is made without a branch: which child is smaller is a coin flip the branch
// predictor loses about half the time, at every level of every pop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillmere::bots {

struct RouteHeapEntry {
  float f = 0.0f;
  std::uint32_t node = 0;
};

namespace route_heap_detail {

// Moves the hole up past every parent of greater f, then fills it.
inline void sift_up(RouteHeapEntry* heap, std::ptrdiff_t hole, RouteHeapEntry value) {
  std::ptrdiff_t parent = (hole - 1) / 2;
  while (hole > 0 && heap[parent].f > value.f) {
    heap[hole] = heap[parent];
    hole = parent;
    parent = (hole - 1) / 2;
  }
  heap[hole] = value;
}

}  // namespace route_heap_detail

// Appends the entry and restores the heap.
inline void push_route_entry(std::vector<RouteHeapEntry>& heap, RouteHeapEntry entry) {
  heap.push_back(entry);
  route_heap_detail::sift_up(heap.data(), static_cast<std::ptrdiff_t>(heap.size()) - 1, entry);
}

// Removes and returns the top (least f) entry; the heap must not be empty. The last entry goes
// into the root's hole, which first sinks to a leaf along the lesser children (the right one on
// a tie), then rises.
inline RouteHeapEntry pop_route_entry(std::vector<RouteHeapEntry>& heap) {
  RouteHeapEntry* const first = heap.data();
  const RouteHeapEntry top = first[0];
  const auto len = static_cast<std::ptrdiff_t>(heap.size()) - 1;
  if (len > 0) {
    const RouteHeapEntry value = first[len];
    std::ptrdiff_t hole = 0;
    std::ptrdiff_t child = 0;
    while (child < (len - 1) / 2) {
      child = 2 * (child + 1);
      child -= static_cast<std::ptrdiff_t>(first[child].f > first[child - 1].f);
      first[hole] = first[child];
      hole = child;
    }
    if ((len & 1) == 0 && child == (len - 2) / 2) {
      child = 2 * (child + 1);
      first[hole] = first[child - 1];
      hole = child - 1;
    }
    route_heap_detail::sift_up(first, hole, value);
  }
  heap.pop_back();
  return top;
}

}  // namespace quillmere::bots
