// Paint emitters.
#include "sim/paint_events.hpp"

#include <cmath>
#include <limits>

namespace quillmere::sim {
namespace {

// Converts paint hits from metres into integer splats and queues them while play is on.
// emit_paint_event tests the phase first, so a refused splat leaves the event counter as it was;
// an accepted one steps it, and the seed is taken from the new value.
constexpr float CM_PER_M = 100.0f;
constexpr float MS_PER_S = 1000.0f;
constexpr float MAX_RADIUS_CM = 65535.0f;

}  // namespace

std::int32_t saturate_to_i32(float value) {
  if (std::isnan(value)) return 0;
  // The bound is 2^31 because a float cannot hold 2147483647; casting a value from there up would
  // be undefined.
  if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

std::uint32_t saturate_to_u32(float value) {
  // Written as a negated test so that NaN, which fails the comparison, also gives 0.
  if (!(value > 0.0f)) return 0;
  if (value >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

paint::PaintSplat paint_splat_event(MatchClock& clock, glm::vec3 position_m, float radius_m,
                                    std::uint8_t team, std::uint8_t slot) {
  clock.event_counter = static_cast<std::uint16_t>(clock.event_counter + 1);
  paint::PaintSplat splat;
  splat.x = saturate_to_i32(position_m.x * CM_PER_M);
  splat.y = saturate_to_i32(position_m.y * CM_PER_M);
  splat.z = saturate_to_i32(position_m.z * CM_PER_M);
  const float radius_cm = radius_m * CM_PER_M;
  splat.radius =
      radius_cm > 0.0f ? static_cast<std::uint16_t>(std::fmin(radius_cm, MAX_RADIUS_CM)) : 0;
  splat.team = team;
  // The shift drops the top bits: stamps wrap after about 74 hours of play.
  const std::uint32_t ms = saturate_to_u32(clock.elapsed * MS_PER_S);
  // At 1.5 s slot 3 gives 1500 * 16 + 3 = 24003.
  splat.stamp = (ms << 4) | (slot & 15u);
  splat.seed = static_cast<std::uint16_t>(clock.event_counter * 31u + slot);
  return splat;
}

void emit_paint_event(MatchClock& clock, net::EventBus& bus, glm::vec3 position_m, float radius_m,
                      std::uint8_t team, std::uint8_t slot) {
  if (!in_play(clock)) return;
  net::push_sim_event(bus, paint_splat_event(clock, position_m, radius_m, team, slot));
}

}  // namespace quillmere::sim
