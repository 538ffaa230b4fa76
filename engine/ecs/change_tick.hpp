// Change ticks: the world counts system runs, and components and resources keep the tick of
// their last addition and change. Ticks are 32 bits and wrap around, so they are only ever
// compared by wrapped difference (ChangeWindow); the world keeps every stored tick within
// MAX_CHANGE_AGE of the current one, which keeps those differences exact.
#pragma once

#include <cstdint>
#include <limits>

namespace eng {

using Tick = std::uint32_t;

// The world moves old ticks up once every CHECK_TICK_THRESHOLD ticks (about a day of play at a
// hundred systems and sixty frames a second). Between two passes a tick ages by at most about
// that much more, so no tick in use is ever a whole wrap older than the current one.
inline constexpr Tick CHECK_TICK_THRESHOLD = 518'400'000;
inline constexpr Tick MAX_CHANGE_AGE =
    std::numeric_limits<Tick>::max() - (2 * CHECK_TICK_THRESHOLD - 1);

// A tick more than MAX_CHANGE_AGE before now, moved up to that age: a change that old is no
// longer new to anyone.
constexpr Tick clamp_change_tick(Tick tick, Tick now) {
  return static_cast<Tick>(now - tick) > MAX_CHANGE_AGE ? static_cast<Tick>(now - MAX_CHANGE_AGE)
                                                        : tick;
}

}  // namespace eng
