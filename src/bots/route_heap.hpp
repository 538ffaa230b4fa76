// The route search's open list: a binary min-heap on f that moves its entries exactly as
// std::push_heap and std::pop_heap (libstdc++) do with a greater-than comparison, so entries of
// equal f leave in the same order and a search expands the same nodes. Only the choice between
// two children is made without a branch: which child is smaller is a coin flip the branch
// predictor loses about half the time, at every level of every pop.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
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

// The heap over a vector's storage, kept between searches. Its size and storage live in the
// list itself, not in the vector, so a search that keeps the list in a local holds them in
// registers instead of reading the vector back after every store into the heap.
class RouteOpenList {
 public:
  // Starts empty over the storage, which it may grow.
  explicit RouteOpenList(std::vector<RouteHeapEntry>& storage)
      : storage_(&storage), data_(storage.data()), capacity_(storage.size()) {}

  bool empty() const { return size_ == 0; }
  // The entries in heap order.
  std::span<const RouteHeapEntry> entries() const { return {data_, size_}; }

  // Appends the entry and restores the heap.
  [[gnu::always_inline]] void push(RouteHeapEntry entry) {
    if (size_ == capacity_) {
      data_ = grow(*storage_, size_);
      capacity_ = storage_->size();
    }
    route_heap_detail::sift_up(data_, static_cast<std::ptrdiff_t>(size_), entry);
    ++size_;
  }

  // Removes and returns the top (least f) entry; the list must not be empty. The last entry goes
  // into the root's hole, which first sinks to a leaf along the lesser children (the right one on
  // a tie), then rises.
  RouteHeapEntry pop() {
    RouteHeapEntry* const first = data_;
    const RouteHeapEntry top = first[0];
    const auto len = static_cast<std::ptrdiff_t>(size_) - 1;
    if (len > 0) {
      const RouteHeapEntry value = first[len];
      // The hole sinks while it has two children.
      const std::ptrdiff_t last_parent = (len - 1) / 2;
      std::ptrdiff_t hole = 0;
      // Two levels a step while both are sure to be taken: the four grandchildren are read with
      // the two children, so the second choice waits on no read that the first choice started.
      while (2 * hole + 2 < last_parent) {
        const std::ptrdiff_t right = 2 * hole + 2;
        const float left_f = first[right - 1].f;
        const float right_f = first[right].f;
        const float grand_f0 = first[2 * right - 1].f;
        const float grand_f1 = first[2 * right].f;
        const float grand_f2 = first[2 * right + 1].f;
        const float grand_f3 = first[2 * right + 2].f;
        const bool left = right_f > left_f;
        const std::ptrdiff_t child = right - static_cast<std::ptrdiff_t>(left);
        first[hole] = first[child];
        const float lesser_f = left ? grand_f0 : grand_f2;
        const float greater_f = left ? grand_f1 : grand_f3;
        const std::ptrdiff_t grandchild =
            2 * (child + 1) - static_cast<std::ptrdiff_t>(greater_f > lesser_f);
        first[child] = first[grandchild];
        hole = grandchild;
      }
      while (hole < last_parent) {
        std::ptrdiff_t child = 2 * (hole + 1);
        child -= static_cast<std::ptrdiff_t>(first[child].f > first[child - 1].f);
        first[hole] = first[child];
        hole = child;
      }
      if ((len & 1) == 0 && hole == (len - 2) / 2) {
        first[hole] = first[2 * hole + 1];
        hole = 2 * hole + 1;
      }
      route_heap_detail::sift_up(first, hole, value);
    }
    --size_;
    return top;
  }

 private:
  // Doubles the storage (at least 256 entries), keeping the first `size` entries; its new data.
  static RouteHeapEntry* grow(std::vector<RouteHeapEntry>& storage, std::size_t size) {
    storage.resize(std::max<std::size_t>(256, 2 * size));
    return storage.data();
  }

  std::vector<RouteHeapEntry>* storage_;
  RouteHeapEntry* data_;
  std::size_t size_ = 0;
  std::size_t capacity_;
};

}  // namespace quillmere::bots
