// Everything a mode keeps during a match: capture zones, Harvest cores, team scores and the
// score that wins, with the small rules that build and step it.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "arena/arena.hpp"
#include "shared/game_mode.hpp"

namespace quillmere::modes {

struct ZonePoint {
  std::string_view name;
  float x = 0.0f;
  float z = 0.0f;
};

inline constexpr std::array<ZonePoint, 3> OUTPOST_ZONES{{
    {"A", -18.0f, 0.0f},
    {"B", 0.0f, 0.0f},
    {"C", 18.0f, 0.0f},
}};

// The hot spot stands on row k during the k-th 45-second period of play, modulo 5.
inline constexpr std::array<ZonePoint, 5> HOTSPOT_STOPS{{
    {"H", 0.0f, 0.0f},
    {"H", -18.0f, 0.0f},
    {"H", 6.0f, 9.0f},
    {"H", 18.0f, 0.0f},
    {"H", -6.0f, -9.0f},
}};

struct Zone {
  std::string_view name;
  // Champions of team 0 and team 1 in the zone at the last update.
  std::array<std::uint32_t, 2> presence{};
  // Centre on the floor, metres.
  glm::vec3 position{0.0f};
  // -1 fully team 0's, +1 fully team 1's.
  float progress = 0.0f;
  std::optional<std::uint8_t> owner;
};

struct Core {
  // Unique within a match.
  std::uint32_t id = 0;
  glm::vec3 position{0.0f};
  // Seconds since the drop.
  float age = 0.0f;
  // Team of the knocked-out champion.
  std::uint8_t team = 0;
  bool taken = false;
  // It has settled on the floor; presentation shows it from then on.
  bool spawned = false;
};

struct ModeState {
  std::vector<Zone> zones;
  // In drop order.
  std::vector<Core> cores;
  // Only looked up, never iterated, so the hash order cannot leak into play.
  std::unordered_set<std::uint32_t> collected_ids;
  // Team 0, team 1; whole points or seconds held.
  std::array<float, 2> scores{};
  std::uint64_t hotspot_stop = 0;
  // 0: no score target.
  std::uint32_t target = 0;
  GameMode mode = GameMode::PaintControl;
};

// Height under (x, y0, z): y0 minus the nearest downward hit within reach on any arena box, or
// the fallback when nothing is hit or there is no arena.
float floor_probe(const arena::Arena* arena, glm::vec3 from, float reach, float fallback);

// A fresh state for one match; players_per_team sets the Knockout and Harvest targets.
ModeState new_mode_state(GameMode mode, std::uint32_t players_per_team, const arena::Arena* arena);

// Scores as readers compare them: truncated, saturated to 0..4294967295, NaN as 0.
std::uint32_t whole_score(float score);

// Adds a Harvest core unless the mode is another or the id was already picked up.
void drop_core(ModeState& state, std::uint32_t id, glm::vec3 position, std::uint8_t team);

// The team of the core with this id, when it is still in the state.
std::optional<std::uint8_t> core_team(const ModeState& state, std::uint32_t id);

// Steps one zone's capture by dt seconds for the weighted presences of both teams; returns the
// team that has just taken the zone.
std::optional<std::uint8_t> step_capture_progress(Zone& zone, float presence0, float presence1,
                                                  float dt);

}  // namespace quillmere::modes
