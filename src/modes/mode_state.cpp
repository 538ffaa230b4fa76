// Building a match's mode state and the zone and core rules that step it.
#include "modes/mode_state.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "arena/arena_queries.hpp"

namespace quillmere::modes {
namespace {

constexpr float ZONE_PROBE_HEIGHT = 3.3f;
// Starting 3.3 m up with 10 m of reach, the probe finds floors down to y = -6.7.
constexpr float ZONE_PROBE_REACH = 10.0f;
// Capture speed per second per unit of presence difference, and the drift of an empty zone.
constexpr float CAPTURE_RATE = 0.2f;
constexpr float DRIFT_RATE = 0.05f;

// The zone starts neutral with progress 0; where the probe hits nothing, its centre lies at height
// 0.
Zone zone_at(const arena::Arena* arena, const ZonePoint& point) {
  Zone zone;
  zone.name = point.name;
  const float y = floor_probe(arena, {point.x, ZONE_PROBE_HEIGHT, point.z}, ZONE_PROBE_REACH, 0.0f);
  zone.position = {point.x, y, point.z};
  return zone;
}

// The progress an empty zone drifts towards: its owner's end of the scale, or the middle while
// nobody owns it.
float rest_value(const Zone& zone) {
  if (!zone.owner) return 0.0f;
  return *zone.owner == 0 ? -1.0f : 1.0f;
}

}  // namespace

float floor_probe(const arena::Arena* arena, glm::vec3 from, float reach, float fallback) {
  if (arena == nullptr) return fallback;
  std::optional<float> nearest;
  for (const arena::ArenaBox& box : arena->boxes) {
    // The direction has unit length, so t is the drop in metres and the smallest t belongs to the
    // highest surface below the start.
    const auto hit = arena::ray_box_slab(from, {0.0f, -1.0f, 0.0f}, arena::box_min_m(box),
                                         arena::box_max_m(box));
    if (!hit || hit->t > reach) continue;
    if (!nearest || hit->t < *nearest) nearest = hit->t;
  }
  return nearest ? from.y - *nearest : fallback;
}

ModeState new_mode_state(GameMode mode, std::uint32_t players_per_team, const arena::Arena* arena) {
  ModeState state;
  state.mode = mode;
  switch (mode) {
    case GameMode::PaintControl:
      state.target = 0;
      break;
    case GameMode::Knockout:
      // Unsigned 32-bit products, as the targets are defined.
      state.target = std::max(15u, 10u * players_per_team);
      break;
    case GameMode::Outposts:
      for (const ZonePoint& point : OUTPOST_ZONES) state.zones.push_back(zone_at(arena, point));
      state.target = 150;
      break;
    case GameMode::Hotspot:
      // Row 0 matches the initial hotspot_stop of 0, so the zone stays here until the row changes.
      state.zones.push_back(zone_at(arena, HOTSPOT_STOPS[0]));
      state.target = 60;
      break;
    case GameMode::Harvest:
      state.target = std::max(12u, 8u * players_per_team);
      break;
  }
  return state;
}

std::uint32_t whole_score(float score) {
  // Written as a negated comparison so that NaN also ends here.
  if (!(score > 0.0f)) return 0;
  // Converting a float of 2^32 or more to 32 bits is undefined, so the limit is returned before
  // the cast.
  if (score >= 4294967296.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(score);
}

void drop_core(ModeState& state, std::uint32_t id, glm::vec3 position, std::uint8_t team) {
  if (state.mode != GameMode::Harvest) return;
  // A core already picked up is never dropped again, even when its knock-out arrives late.
  if (state.collected_ids.contains(id)) return;
  state.cores.push_back(Core{id, position, 0.0f, team, false, false});
}

std::optional<std::uint8_t> step_capture_progress(Zone& zone, float presence0, float presence1,
                                                  float dt) {
  const float diff = presence1 - presence0;
  if (diff != 0.0f) {  // also taken for a NaN difference
    // Lower bound first, upper bound last.
    zone.progress = std::fmin(std::fmax(zone.progress + dt * (CAPTURE_RATE * diff), -1.0f), 1.0f);
  } else if (presence0 == 0.0f && presence1 == 0.0f) {
    // Drift needs both presences at zero; equal but non-zero sides, such as 1 against 1, leave
    // progress frozen.
    const float rest = rest_value(zone);
    const float step = dt * DRIFT_RATE;
    // The last step lands exactly on the rest value instead of swinging around it.
    if (step >= std::fabs(rest - zone.progress)) {
      zone.progress = rest;
    } else {
      zone.progress += zone.progress < rest ? step : -step;
    }
  }
  // An owner keeps the zone until progress passes the middle. One attacker against a full zone
  // moves it by 0.2 a second: about 5 s to reach neutral and 5 s more to take it.
  if (zone.owner == 0 && zone.progress > 0.0f) zone.owner.reset();
  if (zone.owner == 1 && zone.progress < 0.0f) zone.owner.reset();
  // An empty owner also compares unequal to 0, so neutral zones can be taken. Once the owner is
  // set the test fails, so a capture is returned a single time.
  if (zone.progress <= -1.0f && zone.owner != 0) {
    zone.owner = 0;
    return 0;
  }
  if (zone.progress >= 1.0f && zone.owner != 1) {
    zone.owner = 1;
    return 1;
  }
  return std::nullopt;
}

std::optional<std::uint8_t> core_team(const ModeState& state, std::uint32_t id) {
  for (const Core& core : state.cores) {
    // A core marked taken still answers here for as long as it stays in the list.
    if (core.id == id) return core.team;
  }
  return std::nullopt;
}

}  // namespace quillmere::modes
