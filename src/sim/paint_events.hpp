// The emitters shared by weapons, abilities, movement and spawns: paint splats with their
// quantised positions, stamps and seeds, and explosions that paint and hurt enemies.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "events/event_bus.hpp"
#include "paint/paint_grid.hpp"
#include "sim/combat_params.hpp"
#include "sim/hit_boxes.hpp"
#include "sim/hit_marker.hpp"
#include "sim/match_clock.hpp"

namespace quillmere::sim {

// Saturating conversions toward zero, NaN giving 0: a wild position or time never wraps.
std::int32_t saturate_to_i32(float value);
std::uint32_t saturate_to_u32(float value);

// Advances the clock's event counter and builds the splat: centimetres, stamp from the playing
// time in milliseconds with the slot in the low 4 bits, seed from the counter and slot.
paint::PaintSplat paint_splat_event(MatchClock& clock, glm::vec3 position_m, float radius_m, std::uint8_t team,
                                    std::uint8_t slot);

void emit_paint_event(MatchClock& clock, net::EventBus& bus, glm::vec3 position_m, float radius_m,
                      std::uint8_t team, std::uint8_t slot);
void emit_paint_event(CombatParams& params, glm::vec3 position_m, float radius_m, std::uint8_t team,
                      std::uint8_t slot);

struct Blast {
  glm::vec3 position{0.0f};
  float damage = 0.0f;
  float radius = 0.0f;
  float paint_radius = 0.0f;
  std::uint8_t team = 0;
  std::uint8_t slot = 0;
  profile::SlotKind source = profile::SlotKind::Primary;
};

// Reach beyond the blast radius, so a champion brushed by the edge still takes damage.
inline constexpr float BLAST_REACH_MARGIN = 0.4f;

// One explosion: a splat of the paint radius, then at most one falling-off Hit per enemy in
// reach, never for the owner's team; marks_hit feeds the local hit marker.
void emit_blast(MatchClock& clock, net::EventBus& bus, weapons::HitMarker& marker, const Blast& blast,
                const std::vector<ChampionHitBox>& boxes, bool marks_hit);
void emit_blast(CombatParams& params, glm::vec3 position, float damage, float radius, float paint_radius,
                std::uint8_t team, std::uint8_t slot, profile::SlotKind source, const std::vector<ChampionHitBox>& boxes,
                bool marks_hit);

}  // namespace quillmere::sim
