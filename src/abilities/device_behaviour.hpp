// What every deployed device does each tick by its kind, and how it ends; a replayed device
// moves and shows itself like a live one but never paints or hurts.
#pragma once

#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "arena/arena.hpp"
#include "arena/box_grid.hpp"
#include "devices/device.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/commands.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "sim/champion.hpp"
#include "sim/hit_boxes.hpp"
#include "weapons/combat_context.hpp"
#include "weapons/combat_params.hpp"
#include "weapons/projectile_flight.hpp"

namespace quillmere::abilities {

inline constexpr float MAX_FLOOR_DROP = 40.0f;
inline constexpr float MINE_ARMING_SECONDS = 0.8f;
// A mine goes off for an enemy nearer than this share of its radius.
inline constexpr float MINE_TRIGGER_SHARE = 0.8f;
inline constexpr float DRONE_BURST_DISTANCE = 1.6f;
inline constexpr float ROLLER_PAINT_SECONDS = 0.16f;
inline constexpr float SPRINKLER_SECONDS = 0.3f;
inline constexpr float RAIN_SECONDS = 0.25f;
inline constexpr float MIST_SECONDS = 0.5f;
inline constexpr float SENTRY_SECONDS = 0.2f;
inline constexpr float SENTRY_SHOT_SPEED = 32.0f;
inline constexpr float STRIKE_BEAM_HEIGHT = 45.0f;

// The top of the nearest box straight below point + 0.5 m within 40 m of that start, if any.
std::optional<glm::vec3> floor_below(const arena::BoxGrid& boxes, glm::vec3 point);
// The floor below, or the point itself over the void.
glm::vec3 drop_to_floor(const arena::BoxGrid& boxes, glm::vec3 point);

// What one device's tick sees besides itself.
struct DeviceFrame {
  float dt = 0.0f;
  // Sight lines of sentry turrets.
  const arena::Arena& arena;
  const std::vector<sim::ChampionHitBox>& boxes;
  // Hits of the local player's devices feed the hit marker.
  weapons::LocalShooter shooter;
};

// One tick of dt (already clamped). Returns false when the device is over; its end effect has
// then been applied.
bool run_device(weapons::CombatContext& ctx, devices::Device& device, eng::Transform& transform,
                const DeviceFrame& frame);

void run_devices(eng::Res<eng::Time> time, weapons::CombatParams params, eng::Commands commands,
                 eng::Query<const sim::Champion&> champions,
                 eng::Query<devices::Device&, eng::Transform&> devices,
                 eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes);

}  // namespace quillmere::abilities
