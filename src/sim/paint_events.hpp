// The paint emitter shared by weapons, abilities, movement and spawns: splats with their
// quantised positions, stamps and seeds.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "paint/paint_grid.hpp"
#include "shared/event_bus.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::sim {

// Saturating conversions toward zero, NaN giving 0: a wild position or time never wraps.
std::int32_t saturate_to_i32(float value);
std::uint32_t saturate_to_u32(float value);

// Advances the clock's event counter and builds the splat: centimetres, stamp from the playing
// time in milliseconds with the slot in the low 4 bits, seed from the counter and slot.
paint::PaintSplat paint_splat_event(MatchClock& clock, glm::vec3 position_m, float radius_m,
                                    std::uint8_t team, std::uint8_t slot);

// Pushes the splat to both event lists, or nothing when play is not on (`in_play`). Online, each
// peer closes its match a finish hold after its own buzzer with the splats it holds by then, so
// a splat made later (a shot still in flight, a respawn, a device) would reach peers that have
// already closed; the hold is there to deliver the splats of everyone's last playing frames.
void emit_paint_event(MatchClock& clock, net::EventBus& bus, glm::vec3 position_m, float radius_m,
                      std::uint8_t team, std::uint8_t slot);
}  // namespace quillmere::sim
