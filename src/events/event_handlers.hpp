// One handler per event kind; each changes only what this machine owns and never stops the run.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>

#include "events/event_world.hpp"
#include "shared/sim_event.hpp"

namespace quillmere::events {

// A feet splat has this radius; it paints but earns neither meter nor painted cells.
inline constexpr std::uint16_t FEET_SPLAT_RADIUS_CM = 73;
// Meter gained for painting is cells / 2880, before the special's cost and the fill perk.
inline constexpr float METER_CELLS = 2880.0f;
inline constexpr float KNOCKOUT_SPLAT_RADIUS = 2.4f;

void apply_spawned(EventWorld& world, const net::Spawned& event);
void apply_paint_splat(EventWorld& world, const paint::PaintSplat& splat);
void apply_hit(EventWorld& world, const net::Hit& hit);
void apply_status(EventWorld& world, const net::Status& status);
void apply_team_effect(EventWorld& world, const net::TeamEffect& effect);
void apply_cataclysm(EventWorld& world, const net::Cataclysm& event);
void apply_ability(EventWorld& world, const net::Ability& wall);
void apply_core(EventWorld& world, const net::Core& core);
void apply_ping(EventWorld& world, const net::Ping& ping);
void apply_loadout_change(EventWorld& world, const net::LoadoutChange& change);

// The meter a painter gains from n newly painted cells, unless a special runs or EMP holds it.
void paint_meter_gain(sim::Champion& painter, std::uint32_t cells);

// The damage a hit does to this victim after its blast perk and an open canopy facing the
// attacker (whose floor position is given when it was found).
float hit_amount(const sim::Champion& victim, const net::Hit& hit,
                 const std::optional<glm::vec2>& attacker_xz);

}  // namespace quillmere::events
