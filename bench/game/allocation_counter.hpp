// How many heap allocations this process has made, for benchmarks that count a frame's.
#pragma once

#include <cstdint>

namespace quillmere::bench {

// Every operator new of any form so far, on every thread.
std::uint64_t allocations_so_far();

}  // namespace quillmere::bench
