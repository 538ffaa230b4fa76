// Blast emitters.
#include "weapons/blast.hpp"

#include <glm/geometric.hpp>

#include "sim/paint_events.hpp"

namespace quillmere::weapons {
namespace {

// Share of the damage lost at the edge of the reach.
constexpr float BLAST_FALLOFF = 0.6f;

}  // namespace

void emit_paint_event(CombatParams& params, glm::vec3 position_m, float radius_m, std::uint8_t team,
                      std::uint8_t slot) {
  sim::emit_paint_event(*params.clock, *params.bus, position_m, radius_m, team, slot);
}

void emit_blast(sim::MatchClock& clock, net::EventBus& bus, HitMarker& marker, const Blast& blast,
                const std::vector<sim::ChampionHitBox>& boxes, bool marks_hit) {
  sim::emit_paint_event(clock, bus, blast.position, blast.paint_radius, blast.team, blast.slot);
  // The splat is already queued, so a blast without damage still paints. Written as a negated
  // comparison so that a NaN damage also stops here.
  if (!(blast.damage > 0.0f)) return;
  const float reach = blast.radius + BLAST_REACH_MARGIN;
  for (const sim::ChampionHitBox& box : boxes) {
    if (!sim::is_enemy(box, blast.team)) continue;
    // Measured to the centre of the hit box, not its nearest face, and walls between are not
    // considered.
    const float d = glm::distance(blast.position, sim::hit_box_centre(box));
    if (!(d < reach)) continue;
    // The loss grows linearly with distance. With damage 50 and a radius of 2.6 the reach is 3.0,
    // so an enemy at 1.5 takes 50 * 0.7 = 35; close to the edge it is just over 20.
    const float amount = blast.damage * (1.0f - BLAST_FALLOFF * d / reach);
    net::push_sim_event(bus, net::Hit{box.slot, blast.slot, amount, blast.source, true});
    // Marked once per enemy hit, with that enemy's own reduced amount.
    if (marks_hit) mark_hit(marker, amount);
  }
}

void emit_blast(CombatParams& params, glm::vec3 position, float damage, float radius,
                float paint_radius, std::uint8_t team, std::uint8_t slot,
                catalogue::SlotKind source, const std::vector<sim::ChampionHitBox>& boxes,
                bool marks_hit) {
  // Filled by position, so the order here must follow the fields of Blast; swapped floats such as
  // radius and paint_radius would still compile.
  const Blast blast{position, damage, radius, paint_radius, team, slot, source};
  emit_blast(*params.clock, *params.bus, *params.marker, blast, boxes, marks_hit);
}

}  // namespace quillmere::weapons
