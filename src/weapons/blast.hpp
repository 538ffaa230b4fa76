// Explosions that paint and hurt enemies, shared by weapons, devices and specials.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "catalogue/catalogue.hpp"
#include "shared/event_bus.hpp"
#include "sim/hit_boxes.hpp"
#include "sim/match_clock.hpp"
#include "weapons/combat_params.hpp"
#include "weapons/hit_marker.hpp"

namespace quillmere::weapons {

void emit_paint_event(CombatParams& params, glm::vec3 position_m, float radius_m, std::uint8_t team,
                      std::uint8_t slot);

struct Blast {
  glm::vec3 position{0.0f};
  float damage = 0.0f;
  float radius = 0.0f;
  float paint_radius = 0.0f;
  std::uint8_t team = 0;
  std::uint8_t slot = 0;
  catalogue::SlotKind source = catalogue::SlotKind::Primary;
};

// Reach beyond the blast radius, so a champion brushed by the edge still takes damage.
inline constexpr float BLAST_REACH_MARGIN = 0.4f;

// One explosion: a splat of the paint radius, then at most one falling-off Hit per enemy in
// reach, never for the owner's team; marks_hit feeds the local hit marker.
void emit_blast(sim::MatchClock& clock, net::EventBus& bus, HitMarker& marker, const Blast& blast,
                const std::vector<sim::ChampionHitBox>& boxes, bool marks_hit);
void emit_blast(CombatParams& params, glm::vec3 position, float damage, float radius,
                float paint_radius, std::uint8_t team, std::uint8_t slot,
                catalogue::SlotKind source, const std::vector<sim::ChampionHitBox>& boxes,
                bool marks_hit);

}  // namespace quillmere::weapons
