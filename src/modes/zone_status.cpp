// Zone presence, paint majority, capture, holding points and the Harvest cores.
#include "modes/zone_status.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "eng/core/check.hpp"
#include "shared/team_colours.hpp"

namespace quillmere::modes {
namespace {

// Height and reach equal those used for a new mode state, so the first stop and the later ones are
// placed on the floor by the same rule.
constexpr float ZONE_PROBE_HEIGHT = 3.3f;
constexpr float ZONE_PROBE_REACH = 10.0f;
// The floor faces up: normal axis y, the box's maximum side.
constexpr std::uint32_t FLOOR_AXIS = 1;
constexpr std::uint32_t FLOOR_SIDE = 1;

float horizontal_distance(glm::vec3 a, glm::vec3 b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// Null when no champion is local; callers have to allow for that.
const ZoneChampion* local_champion(std::span<const ZoneChampion> champions) {
  for (const ZoneChampion& champion : champions) {
    if (champion.local) return &champion;
  }
  return nullptr;
}

// Acts only when the row differs from the stored one, so the banner and beep come once per move,
// the first when elapsed reaches 45 s.
void move_hotspot(modes::ModeState& state, const arena::Arena* arena, float elapsed,
                  ZoneStepEffects& effects) {
  const std::uint64_t row = hotspot_row(elapsed);
  if (row == state.hotspot_stop) return;
  CHECK(!state.zones.empty(), "a Hotspot mode state without its zone");
  state.hotspot_stop = row;
  const modes::ZonePoint& stop = modes::HOTSPOT_STOPS[row];
  modes::Zone zone;
  zone.name = stop.name;
  const float y =
      modes::floor_probe(arena, {stop.x, ZONE_PROBE_HEIGHT, stop.z}, ZONE_PROBE_REACH, 0.0f);
  zone.position = {stop.x, y, stop.z};
  // Replacing the whole zone also clears its owner, progress and presence, so each stop starts
  // neutral.
  state.zones[0] = zone;
  effects.banner =
      ui::BannerRequest{std::string(HOTSPOT_MOVED), HOTSPOT_BANNER_COLOUR, HOTSPOT_BANNER_SECONDS};
  ++effects.beeps;
}

void step_zone(modes::ModeState& state, modes::Zone& zone, std::span<const ZoneChampion> champions,
               const arena::Arena* arena, const paint::PaintGrid* grid, float dt,
               ZoneStepEffects& effects) {
  const bool hotspot = state.mode == modes::GameMode::Hotspot;
  // The stored presence stays a plain head count, which the holding points read later in the step;
  // the paint bonus goes only into the weighted copy.
  zone.presence = zone_presence(zone, champions);
  std::array<std::uint32_t, 2> samples{};
  if (arena != nullptr && grid != nullptr) samples = zone_paint_samples(zone, *arena, *grid);
  const std::array<float, 2> weighted = weighted_presence(zone.presence, samples);
  // Doubling dt speeds up drift as well as capture: one unopposed champion takes a neutral hot
  // spot in about 1 / (0.2 * 2) = 2.5 s.
  const auto taken = modes::step_capture_progress(zone, weighted[0], weighted[1],
                                                  hotspot ? HOTSPOT_CAPTURE_SPEED * dt : dt);
  if (!taken) return;
  const ZoneChampion* local = local_champion(champions);
  // Without a local champion every capture reads as LOST and earns no objective.
  const bool ours = local != nullptr && local->team == *taken;
  effects.banner = ui::BannerRequest{capture_banner_text(ours, hotspot, zone.name),
                                     render::team_srgb(*taken), CAPTURE_BANNER_SECONDS};
  ++effects.beeps;
  // Being in the zone is enough, knocked out or not.
  if (ours && in_zone(zone, local->position)) ++effects.objectives;
}

// Each owned outpost pays its owner dt whether or not anyone stands in it, so two outposts earn 2
// points a second and reach 150 in 75 s. The hot spot pays only while its owner has a standing
// champion inside and the other team has none.
void add_holding_points(modes::ModeState& state, float dt) {
  const bool hotspot = state.mode == modes::GameMode::Hotspot;
  for (const modes::Zone& zone : state.zones) {
    if (!zone.owner) continue;
    const std::uint8_t owner = *zone.owner;
    CHECK(owner < 2, "a zone owned by a team other than 0 or 1");
    if (hotspot && (zone.presence[owner] == 0 || zone.presence[1 - owner] != 0)) continue;
    state.scores[owner] += dt;
  }
}

// The first match in span order wins, not the nearest champion. Remote champions are passed over,
// so this peer reports pick-ups only for those it does not mark remote.
const ZoneChampion* core_picker(const modes::Core& core, std::span<const ZoneChampion> champions) {
  for (const ZoneChampion& champion : champions) {
    if (champion.remote || champion.knocked_out) continue;
    if (horizontal_distance(champion.position, core.position) < PICKUP_RADIUS &&
        std::fabs(champion.position.y - core.position.y) < PICKUP_HEIGHT) {
      return &champion;
    }
  }
  return nullptr;
}

void step_cores(modes::ModeState& state, std::span<const ZoneChampion> champions,
                const arena::Arena* arena, float dt, ZoneStepEffects& effects) {
  for (modes::Core& core : state.cores) {
    core.age += dt;
    // Settling happens once, in the core's first step. The probe starts slightly above the core so
    // that a floor level with it is still below the start; with no hit the core keeps its height.
    if (!core.spawned) {
      core.spawned = true;
      const glm::vec3 from{core.position.x, core.position.y + CORE_SETTLE_LIFT, core.position.z};
      core.position.y = modes::floor_probe(arena, from, CORE_SETTLE_REACH, core.position.y);
    }
    // Skipping taken cores keeps a pick-up from being reported again in later frames, while their
    // age still advances above.
    if (core.taken) continue;
    if (const ZoneChampion* picker = core_picker(core, champions)) {
      core.taken = true;
      effects.pickups.push_back(net::Core{core.id, picker->slot});
    }
  }
  // A taken core stays until the event consumer removes it or it ages out.
  std::erase_if(state.cores, [](const modes::Core& core) { return core.age >= CORE_LIFETIME; });
}

}  // namespace

// The fields are filled by position, so this order must follow the declaration of ZoneChampion;
// swapping two of the flags would still compile.
ZoneChampion zone_champion(const sim::Champion& champion) {
  return ZoneChampion{champion.position,
                      champion.slot,
                      champion.team,
                      champion.knocked_out,
                      champion.controller.is_local(),
                      champion.controller.is_remote()};
}

// At 100 s, floor(100 / 45) = 2 gives row 2; at 225 s the fifth period is complete and 5 mod 5
// returns to row 0.
std::uint64_t hotspot_row(float elapsed) {
  const float periods = std::floor(elapsed / HOTSPOT_PERIOD);
  if (!(periods > 0.0f)) return 0;
  constexpr std::uint64_t MAX_PERIODS = std::numeric_limits<std::uint64_t>::max();
  // Past 2^64 periods the count saturates rather than overflowing the conversion.
  const std::uint64_t whole =
      periods >= 18446744073709551616.0f ? MAX_PERIODS : static_cast<std::uint64_t>(periods);
  return whole % modes::HOTSPOT_STOPS.size();
}

bool in_zone(const modes::Zone& zone, glm::vec3 position) {
  return horizontal_distance(position, zone.position) <= ZONE_RADIUS &&
         std::fabs(position.y - zone.position.y) <= ZONE_HEIGHT_BAND;
}

std::array<std::uint32_t, 2> zone_presence(const modes::Zone& zone,
                                           std::span<const ZoneChampion> champions) {
  std::array<std::uint32_t, 2> presence{};
  for (const ZoneChampion& champion : champions) {
    if (champion.knocked_out || !in_zone(zone, champion.position)) continue;
    // The mask keeps the index at 0 or 1 for whatever value the team byte holds.
    ++presence[champion.team & 1];
  }
  return presence;
}

std::array<std::uint32_t, 2> zone_paint_samples(const modes::Zone& zone, const arena::Arena& arena,
                                                const paint::PaintGrid& grid) {
  std::array<std::uint32_t, 2> samples{};
  for (std::uint32_t k = 0; k < PAINT_SAMPLES; ++k) {
    // Turning 2.4 radians per sample, close to the golden angle, keeps the points from lining up.
    // The square root spreads them evenly by area: the radius grows from about 0.43 m at k = 0 to
    // 2.97 m at k = 23, inside the 3 m zone.
    const float angle = 2.4f * static_cast<float>(k);
    const float radius =
        ZONE_RADIUS * std::sqrt((static_cast<float>(k) + 0.5f) / static_cast<float>(PAINT_SAMPLES));
    const glm::vec3 point{zone.position.x + std::cos(angle) * radius, zone.position.y,
                          zone.position.z + std::sin(angle) * radius};
    const std::uint8_t value = paint::paint_at(grid, arena, point, FLOOR_AXIS, FLOOR_SIDE);
    // Cell values 1 and 2 stand for teams 0 and 1; other values count for neither.
    if (value == 1) ++samples[0];
    if (value == 2) ++samples[1];
  }
  return samples;
}

std::array<float, 2> weighted_presence(std::array<std::uint32_t, 2> presence,
                                       std::array<std::uint32_t, 2> samples) {
  std::array<float, 2> weighted{static_cast<float>(presence[0]), static_cast<float>(presence[1])};
  // With 24 samples both teams cannot reach 14. The bonus breaks a tie: 1 against 1 becomes 1.5
  // against 1. It also works in an empty zone, where 0.5 alone moves progress by 0.1 a second
  // before any hot spot doubling.
  if (samples[0] >= PAINT_MAJORITY) {
    weighted[0] += PAINT_BONUS;
  } else if (samples[1] >= PAINT_MAJORITY) {
    weighted[1] += PAINT_BONUS;
  }
  return weighted;
}

std::string capture_banner_text(bool captured, bool hotspot, std::string_view zone_name) {
  return fmt::format("{} {} {}", captured ? "CAPTURED" : "LOST",
                     hotspot ? "THE HOTSPOT" : "OUTPOST", hotspot ? std::string_view{} : zone_name);
}

// The order matters: the hot spot moves before presence is counted, so nobody scores at the old
// stop, and captures come before holding points, so a new owner earns from the same frame. A
// capture banner replaces the move banner, but both beeps count.
ZoneStepEffects step_zone_status(modes::ModeState& state, std::span<const ZoneChampion> champions,
                                 const arena::Arena* arena, const paint::PaintGrid* grid,
                                 float elapsed, float dt) {
  ZoneStepEffects effects;
  if (state.mode == modes::GameMode::Hotspot) move_hotspot(state, arena, elapsed, effects);
  for (modes::Zone& zone : state.zones) step_zone(state, zone, champions, arena, grid, dt, effects);
  add_holding_points(state, dt);
  step_cores(state, champions, arena, dt, effects);
  return effects;
}

bool reaches_score_target(const modes::ModeState& state, const sim::MatchClock& clock) {
  if (clock.follower || state.target == 0) return false;
  // Scores are compared as whole points, so 149.9 counts as 149 and does not reach a target of
  // 150.
  return modes::whole_score(state.scores[0]) >= state.target ||
         modes::whole_score(state.scores[1]) >= state.target;
}

}  // namespace quillmere::modes
