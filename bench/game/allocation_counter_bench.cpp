// Replaces the global allocation functions of the game benchmark binary with counting ones, so a
// benchmark can tell how many allocations a frame makes. The count is one relaxed atomic add, a
// cost every benchmark of this binary pays alike.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "allocation_counter.hpp"

namespace {

// Constant-initialised, so it is ready before any dynamic initialiser in the program allocates
// through the operators below.
std::atomic<std::uint64_t> allocation_count{0};

void* counted(std::size_t size) {
  // Relaxed order is enough because no other data is published through the count, and the add is
  // still atomic, so threads lose no increments. It comes before malloc, so a failed request
  // counts too.
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which or_throw would take for a failure, so an empty request asks
  // for one byte.
  return std::malloc(size == 0 ? 1 : size);
}

// Rounds the size up to whole alignment units: 20 bytes at alignment 16 become 35 / 16 * 16 = 32.
// A size of 0 rounds to 0 and is replaced by one full unit.
void* counted_aligned(std::size_t size, std::align_val_t alignment) {
  allocation_count.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment.
  const std::size_t rounded = (size + align - 1) / align * align;
  return std::aligned_alloc(align, rounded == 0 ? align : rounded);
}

// Used by the throwing forms only; the nothrow forms hand the null straight back to the caller.
void* or_throw(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

std::uint64_t quillmere::bench::allocations_so_far() {
  // The total never resets, so a caller subtracts two readings; allocations made by other threads
  // in between are included.
  return allocation_count.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) { return or_throw(counted(size)); }
void* operator new[](std::size_t size) { return or_throw(counted(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return counted(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  return or_throw(counted_aligned(size, a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return or_throw(counted_aligned(size, a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted_aligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return counted_aligned(size, a);
}

// Memory from malloc and from aligned_alloc is released by the same free, so every form below can
// ignore its size and alignment. Changing the allocator in either counting helper means changing
// the matching deletes with it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
