// One tick of a projectile's flight: fuse, gravity, boxes, enemy barriers and champions, and
// what each ending does; plus the landing effect of a thrown secondary.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <tuple>
#include <vector>

#include "devices/barrier.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "eng/transform/transform.hpp"
#include "sim/champion.hpp"
#include "sim/hit_boxes.hpp"
#include "weapons/combat_context.hpp"
#include "weapons/combat_params.hpp"
#include "weapons/projectile.hpp"

namespace quillmere::weapons {

// Champions are hit a little outside their boxes.
inline constexpr float SHOT_HIT_MARGIN = 0.15f;
inline constexpr float STICK_OFFSET = 0.2f;
inline constexpr float TRAIL_INTERVAL = 0.11f;
inline constexpr float TRAIL_PAINT_RADIUS = 0.55f;
inline constexpr float MAX_TRAIL_DROP = 14.0f;

// A wall as projectiles see it.
struct BarrierBox {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};
  std::uint8_t team = 0;
};

BarrierBox barrier_box(const devices::Barrier& barrier);

// The slot of the first local champion's shots that feed the hit marker, if any.
struct LocalShooter {
  bool exists = false;
  std::uint8_t slot = 0;
  bool owns(std::uint8_t shooter_slot) const { return exists && slot == shooter_slot; }
};

// The first champion controlled by the local player; the champion must be the query's first term.
template <class ChampionQuery>
LocalShooter local_shooter(const ChampionQuery& champions) {
  for (auto&& item : champions) {
    const sim::Champion& champion = std::get<1>(item);
    if (champion.controller.is_local()) return {true, champion.slot};
  }
  return {};
}

// One tick of dt seconds (already clamped). Returns false when the projectile is over.
bool advance_projectile(CombatContext& ctx, Projectile& projectile, float dt,
                        const std::vector<sim::ChampionHitBox>& boxes,
                        const std::vector<BarrierBox>& barriers, bool local);

// The landing effect of a thrown secondary at a point; nothing for other projectiles.
void apply_projectile_impact(CombatContext& ctx, const Projectile& projectile, glm::vec3 point,
                             const std::vector<sim::ChampionHitBox>& boxes, bool local);

void move_projectiles(eng::Res<eng::Time> time, weapons::CombatParams params,
                      eng::Commands commands, eng::Query<const sim::Champion&> champions,
                      eng::Query<const devices::Barrier&> barriers,
                      eng::Query<Projectile&, eng::Transform&> projectiles,
                      eng::Local<std::vector<sim::ChampionHitBox>> hit_boxes,
                      eng::Local<std::vector<BarrierBox>> kept_walls,
                      eng::Local<CombatFrame> kept_frame);

}  // namespace quillmere::weapons
