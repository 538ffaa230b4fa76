// The frame-by-frame run of the modes: the moving hot spot, who holds each zone, holding
// points, Harvest cores on the floor and the early end at the winning score.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "arena/arena.hpp"
#include "eng/app/system_param.hpp"
#include "eng/core/time.hpp"
#include "eng/ecs/query.hpp"
#include "modes/mode_state.hpp"
#include "paint/paint_grid.hpp"
#include "shared/banner_request.hpp"
#include "shared/event_bus.hpp"
#include "shared/sfx_queue.hpp"
#include "shared/sim_event.hpp"
#include "sim/champion.hpp"
#include "sim/match_clock.hpp"
#include "sim/match_xp.hpp"

namespace quillmere::modes {

inline constexpr float HOTSPOT_PERIOD = 45.0f;   // s per stop
inline constexpr float ZONE_RADIUS = 3.0f;       // m, horizontal, inclusive
inline constexpr float ZONE_HEIGHT_BAND = 2.5f;  // m, inclusive
inline constexpr std::uint32_t PAINT_SAMPLES = 24;
inline constexpr std::uint32_t PAINT_MAJORITY = 14;  // samples of 24
inline constexpr float PAINT_BONUS = 0.5f;           // presence a paint majority is worth
inline constexpr float HOTSPOT_CAPTURE_SPEED = 2.0f;
inline constexpr float PICKUP_RADIUS = 1.5f;       // m, horizontal, exclusive
inline constexpr float PICKUP_HEIGHT = 2.0f;       // m, exclusive
inline constexpr float CORE_SETTLE_LIFT = 0.2f;    // m above the core the probe starts
inline constexpr float CORE_SETTLE_REACH = 30.0f;  // m
inline constexpr float CORE_LIFETIME = 30.0f;      // s
inline constexpr float CAPTURE_BANNER_SECONDS = 2.0f;
inline constexpr float HOTSPOT_BANNER_SECONDS = 2.2f;
inline constexpr std::string_view HOTSPOT_MOVED = "HOTSPOT MOVED";
// sRGB with opacity.
inline constexpr glm::vec4 HOTSPOT_BANNER_COLOUR{1.0f, 0.86f, 0.3f, 1.0f};

// What the zone rules need of one champion entity.
struct ZoneChampion {
  glm::vec3 position{0.0f};
  std::uint8_t slot = 0;
  std::uint8_t team = 0;
  bool knocked_out = false;
  bool local = false;
  bool remote = false;
};

// The consequences of one step that leave the mode state: the system hands them on.
struct ZoneStepEffects {
  // The last banner raised this step; a later one replaces an earlier one.
  std::optional<ui::BannerRequest> banner;
  std::uint32_t beeps = 0;
  std::uint32_t objectives = 0;
  // One core event per pick-up, in core order.
  std::vector<net::Core> pickups;
};

ZoneChampion zone_champion(const sim::Champion& champion);

// HOTSPOT_STOPS row for an elapsed play time: floor(elapsed / 45) mod 5, negative or NaN as 0.
std::uint64_t hotspot_row(float elapsed);

// Within 3 m horizontally and 2.5 m in height of the zone centre, both inclusive.
bool in_zone(const modes::Zone& zone, glm::vec3 position);

// Standing champions in the zone per team; knocked-out ones do not count.
std::array<std::uint32_t, 2> zone_presence(const modes::Zone& zone,
                                           std::span<const ZoneChampion> champions);

// Samples of the zone's floor spiral painted by team 0 and by team 1.
std::array<std::uint32_t, 2> zone_paint_samples(const modes::Zone& zone, const arena::Arena& arena,
                                                const paint::PaintGrid& grid);

// Presence plus the paint majority bonus; team 0's majority is looked at first.
std::array<float, 2> weighted_presence(std::array<std::uint32_t, 2> presence,
                                       std::array<std::uint32_t, 2> samples);

// "CAPTURED OUTPOST A", "LOST THE HOTSPOT " and so on.
std::string capture_banner_text(bool captured, bool hotspot, std::string_view zone_name);

// One playing frame of dt seconds at `elapsed` seconds of play: hot spot move, zone presence and
// capture, holding points, core ageing, settling, pick-up and removal. Without an arena nothing
// is probed or sampled; without a grid no paint counts.
ZoneStepEffects step_zone_status(modes::ModeState& state, std::span<const ZoneChampion> champions,
                                 const arena::Arena* arena, const paint::PaintGrid* grid,
                                 float elapsed, float dt);

// A team has reached the winning score and this peer may end the match on it (never a follower).
bool reaches_score_target(const modes::ModeState& state, const sim::MatchClock& clock);

// Runs the modes while the clock plays and no end is forced.
void update_zone_status(eng::Res<eng::Time> time, eng::Res<arena::Arena> arena,
                        eng::Res<paint::PaintGrid> grid, eng::Query<const sim::Champion&> champions,
                        eng::ResMut<modes::ModeState> state, eng::ResMut<sim::MatchClock> clock,
                        eng::ResMut<sim::MatchXp> xp, eng::MessageWriter<ui::BannerRequest> banners,
                        eng::ResMut<audio::SfxQueue> sfx, eng::ResMut<net::EventBus> bus);

}  // namespace quillmere::modes
