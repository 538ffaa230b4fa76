// The ambient pieces' poses: pure functions of time and each piece's own record.
#include "map/ambient_animation.hpp"

#include <algorithm>
#include <cmath>

namespace quillmere::map {
namespace {

constexpr float RING_SHRINK = 0.25f;
constexpr float RING_FADE_START = 0.85f;
constexpr float RING_COLLAPSE = 6.0f;
constexpr float EMBER_RISE = 8.0f;
constexpr float EMBER_SWAY = 0.8f;
constexpr float EMBER_SIZE = 0.035f;
constexpr float EMBER_SMALLEST = 0.05f;  // of EMBER_SIZE
constexpr float STEAM_RISE = 5.0f;
constexpr float STEAM_SWAY = 0.6f;
constexpr float STEAM_BIRTH_SIZE = 0.8f;
constexpr float STEAM_GROWTH = 4.0f;
constexpr float STEAM_FADE_START = 0.8f;
constexpr float STEAM_COLLAPSE = 5.0f;

float fraction(float x) { return x - std::floor(x); }

}  // namespace

AmbientPose lift_ring_pose(const LiftRing& ring, float t) {
  const float u = fraction(ring.phase + LIFT_RING_RATE * t);
  return {{ring.base.x, ring.base.y + ring.height * u, ring.base.z},
          (1.0f - RING_SHRINK * u) * (1.0f - RING_COLLAPSE * std::max(u - RING_FADE_START, 0.0f))};
}

AmbientPose ember_pose(const Ember& ember, float t) {
  const float w = fraction(ember.rate * t + ember.phase);
  return {{ember.base.x + EMBER_SWAY * std::sin(40.0f * ember.phase + 1.3f * t),
           ember.base.y + EMBER_RISE * w,
           ember.base.z + EMBER_SWAY * std::cos(25.0f * ember.phase + 0.9f * t)},
          EMBER_SIZE * std::max(1.0f - w, EMBER_SMALLEST)};
}

float advance_steam_timer(float timer, float dt) {
  timer += dt;
  // A plain subtraction would leave a frame longer than a cycle above it, and the puff with a
  // negative scale; fmod equals that subtraction for any frame shorter than a cycle.
  if (timer > STEAM_CYCLE) timer = std::fmod(timer, STEAM_CYCLE);
  return timer;
}

AmbientPose steam_pose(const Steam& puff) {
  const float u = puff.timer / STEAM_CYCLE;
  return {{puff.base.x + STEAM_SWAY * std::sin(3.0f * u + puff.base.z),
           puff.base.y + STEAM_RISE * u, puff.base.z},
          (STEAM_BIRTH_SIZE + STEAM_GROWTH * u) *
              (1.0f - STEAM_COLLAPSE * std::max(u - STEAM_FADE_START, 0.0f))};
}

}  // namespace quillmere::map
