// Box tests in metres, the context of one combat step and the spawns it queues.
#include "weapons/combat_context.hpp"

#include <cmath>
#include <cstdint>
#include <span>

#include "arena/arena_queries.hpp"
#include "sim/paint_events.hpp"
#include "weapons/beam.hpp"
#include "weapons/blast.hpp"

namespace quillmere::weapons {
namespace {

// Up to this many cells a segment's boxes are taken from the cells its bounds meet; a longer
// one walks the cells along it.
inline constexpr std::size_t SHORT_SEGMENT_CELLS = 4;

// A cheap overlap test first: most boxes lie nowhere near a short segment.
bool bounds_overlap(const arena::BoxM& box, glm::vec3 lo, glm::vec3 hi) {
  // Touching bounds count as overlapping, so a segment that only grazes a face still reaches the
  // exact test.
  return box.min.x <= hi.x && lo.x <= box.max.x && box.min.y <= hi.y && lo.y <= box.max.y &&
         box.min.z <= hi.z && lo.z <= box.max.z;
}

}  // namespace

// Both paths below feed lists of box indices to one shared test and differ only in how they gather
// candidates from the grid. The bounds and length are worked out once for all of them.
std::optional<SegmentHit> nearest_segment_hit(const arena::BoxGrid& boxes, glm::vec3 start,
                                              glm::vec3 delta) {
  const glm::vec3 end = start + delta;
  const glm::vec3 lo = glm::min(start, end);
  const glm::vec3 hi = glm::max(start, end);
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  std::optional<SegmentHit> nearest;
  // Kept beside the hit to settle ties by index, because the grid does not hand out boxes in list
  // order. A box offered twice changes nothing, as its index is not below itself.
  std::uint32_t nearest_box = 0;
  const auto consider = [&](std::span<const std::uint32_t> list) {
    for (const std::uint32_t i : list) {
      const arena::BoxM& box = boxes.boxes()[i];
      if (!bounds_overlap(box, lo, hi)) continue;
      const std::optional<arena::RayHit> hit = arena::ray_box_slab(start, delta, box.min, box.max);
      // The slab test measures t in units of delta, so 1 is the segment's end and a box entered
      // past it is not hit.
      if (!hit || hit->t > 1.0f) continue;
      // With a delta 8 m long, a t of 0.25 becomes 2 m.
      const float distance = hit->t * length;
      // Of equal distances the earlier box wins, as in a scan of the list.
      if (!nearest || distance < nearest->distance ||
          (distance == nearest->distance && i < nearest_box)) {
        nearest = SegmentHit{distance, hit->normal};
        nearest_box = i;
      }
    }
  };
  // A short segment's bounds meet few cells, and only boxes listed there pass the bounds test.
  const bool bounded =
      std::isfinite(lo.x) && std::isfinite(hi.x) && std::isfinite(lo.z) && std::isfinite(hi.z);
  // The cell block is used only when the bounds are finite in x and z; otherwise the segment goes
  // to the walk below.
  if (const arena::CellBlock block = arena::cells_meeting(boxes, lo, hi);
      bounded && block.size() <= SHORT_SEGMENT_CELLS) {
    // The wide boxes are held in a list of their own, so going through the cells alone would not
    // be enough.
    consider(boxes.wide());
    for (std::ptrdiff_t r = block.first_row; r <= block.last_row; ++r) {
      for (std::ptrdiff_t c = block.first_column; c <= block.last_column; ++c) {
        consider(boxes.cell(static_cast<std::size_t>(c), static_cast<std::size_t>(r)));
      }
    }
    return nearest;
  }
  arena::RayWalk walk(boxes, start, delta, 1.0f);
  while (const std::optional<arena::RayWalk::Batch> batch = walk.next()) {
    // Later batches hold nothing nearer: their boxes are entered at from_t or later.
    if (nearest && batch->from_t * length > nearest->distance) break;
    consider(batch->boxes);
  }
  return nearest;
}

// The segment points straight down and is max_drop long, so the hit distance is the drop itself.
std::optional<float> drop_distance(const arena::BoxGrid& boxes, glm::vec3 point, float max_drop) {
  const std::optional<SegmentHit> hit = nearest_segment_hit(boxes, point, {0.0f, -max_drop, 0.0f});
  if (!hit) return std::nullopt;
  return hit->distance;
}

// The result holds references to the frame's spawns and to a grid in either the frame or the
// arena, so both must outlive it, and the frame must not be used to build another context while
// this one is in use.
CombatContext combat_context(weapons::CombatParams& params, CombatFrame& frame) {
  const arena::Arena& arena = *params.arena;
  // A kept frame must not carry the grid of an arena it was last used with.
  if (arena::has_box_grid(arena)) {
    frame.own_boxes.reset();
  } else {
    frame.own_boxes.emplace(arena::boxes_in_metres(arena.boxes));
  }
  const arena::BoxGrid& boxes = frame.own_boxes ? *frame.own_boxes : arena.box_grid;
  // Filled by position, so the order must follow the fields of CombatContext.
  return CombatContext{boxes,      params.clock, params.bus, params.rng,  params.marker,
                       params.sfx, params.vfx,   params.xp,  frame.spawns};
}

void flush_spawns(eng::Commands& commands, CombatSpawns& spawns) {
  for (const Projectile& projectile : spawns.projectiles) spawn_projectile(commands, projectile);
  for (const BeamSpawn& beam : spawns.beams) spawn_beam(commands, beam.from, beam.to, beam.team);
  for (const DeviceSpawn& device : spawns.devices)
    devices::spawn_device(commands, device.device, device.live);
  // Emptied after all three loops; a kept list would spawn the same entities again at the next
  // flush. The vectors keep their capacity for later steps.
  spawns.projectiles.clear();
  spawns.beams.clear();
  spawns.devices.clear();
}

void play_sound(CombatContext& ctx, audio::SoundCue cue, glm::vec3 position) {
  ctx.sfx->requests.push_back({cue, true, position});
}

void flash(CombatContext& ctx, glm::vec3 position, std::uint8_t team) {
  ctx.vfx->flashes.push_back({position, team});
}

void paint_at(CombatContext& ctx, glm::vec3 position, float radius, std::uint8_t team,
              std::uint8_t slot) {
  sim::emit_paint_event(*ctx.clock, *ctx.bus, position, radius, team, slot);
}

void paint_floor_along(CombatContext& ctx, glm::vec3 start, glm::vec3 direction, float length,
                       float first, float step, float max_drop, float radius, std::uint8_t team,
                       std::uint8_t slot) {
  // Also returns for a NaN length, since the comparison is then false.
  if (!(length > first)) return;
  for (int i = 0;; ++i) {
    // Computed from the index rather than by repeated adding, so rounding does not build up along
    // the trail. With first 1, step 1.5 and length 4 it paints at 1 and 2.5; 4 itself is left out.
    // The step must be positive, or k never reaches the length.
    const float k = first + step * static_cast<float>(i);
    if (!(k < length)) break;
    const glm::vec3 point = start + k * direction;
    // A point with no box beneath it within max_drop is skipped, and the trail goes on beyond the
    // gap.
    if (const std::optional<float> drop = drop_distance(ctx.boxes, point, max_drop)) {
      paint_at(ctx, point - glm::vec3(0.0f, *drop, 0.0f), radius, team, slot);
    }
  }
}

void blast_at(CombatContext& ctx, glm::vec3 position, float damage, float radius,
              float paint_radius, std::uint8_t team, std::uint8_t slot, std::uint8_t source,
              const std::vector<sim::ChampionHitBox>& boxes, bool local) {
  // The source arrives as a plain number and is cast unchecked, so callers must pass the value of
  // a SlotKind.
  const Blast blast{
      position, damage, radius, paint_radius, team, slot, static_cast<catalogue::SlotKind>(source)};
  emit_blast(*ctx.clock, *ctx.bus, *ctx.marker, blast, boxes, local);
}

void emit_projectile_record(CombatContext& ctx, const Projectile& projectile) {
  // Returns before either list is touched, so for other models the record and the local spawn are
  // added together.
  if (projectile.model == THROWN_MODEL) return;
  ctx.bus->outgoing_combat.push_back(
      net::ShotRecord{projectile.pos, projectile.vel, projectile.team, projectile.model});
  ctx.spawns.projectiles.push_back(projectile);
}

void hit_champion(CombatContext& ctx, std::uint8_t victim, std::uint8_t attacker, float damage,
                  std::uint8_t source, bool local) {
  // The final false sets a direct hit apart from the hits of emit_blast, which pass true in the
  // same place.
  net::push_sim_event(*ctx.bus, net::Hit{victim, attacker, damage,
                                         static_cast<catalogue::SlotKind>(source), false});
  if (local) mark_hit(*ctx.marker, damage);
}

}  // namespace quillmere::weapons
