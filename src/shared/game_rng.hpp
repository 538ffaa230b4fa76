// The single source of gameplay randomness: one xorshift32 state that every
// random draw advances, so a run replays from its seed.
#pragma once

#include <cstdint>

namespace quillmere {

struct GameRng {
  std::uint32_t state = 0x2F6E2B1D;

  // Seed used at start-up: the process id mixed with a fixed constant.
  static GameRng from_process_id(std::uint32_t pid) { return GameRng{pid ^ 0x2F6E2B1Du}; }

  // One xorshift step (13, 17, 5); returns the new state.
  std::uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }

  // One step, as a uniform number in [0, 1) with five decimal digits.
  float uniform() { return static_cast<float>(next() % 100000u) / 100000.0f; }
};

}  // namespace quillmere
