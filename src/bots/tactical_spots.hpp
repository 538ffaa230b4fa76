// Where a bot goes when it needs a place rather than a route: a patch of floor to paint, a
// standing point near a point, or a spot to hold, watch from, retreat to or contest. Each picker
// samples random nodes around a centre and keeps the best under its score.
#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <span>

#include "arena/arena.hpp"
#include "bots/nav_graph.hpp"
#include "bots/path_search.hpp"
#include "shared/game_rng.hpp"

namespace quillmere::bots {

// Named after what their scores favour.
enum class SpotKind : std::uint8_t { Covered = 0, Lookout = 1, Hidden = 2, Unclaimed = 3 };

struct SpotThreat {
  glm::vec3 position{0.0f};
  float weight = 0.0f;
};

struct SpotQuery {
  std::span<const SpotThreat> threats;
  // Team-mates to keep a little distance from.
  std::span<const glm::vec3> friends;
  // The sampling disc.
  glm::vec3 centre{0.0f};
  float radius = 0.0f;
  // The spot should stay near this point.
  glm::vec3 anchor{0.0f};
  // 0..1; the random jitter of a score is at most 2.5 x (1 - steadiness).
  float steadiness = 0.0f;
  // Score per metre of standing height.
  float height_weight = 0.0f;
  std::uint32_t samples = 0;
  std::uint8_t team = NO_TEAM;
  SpotKind kind = SpotKind::Covered;
  // Only nodes within 2 m of the centre's height and within the radius horizontally.
  bool within_radius = false;
};

// Route nodes a paint-target search tries before its random samples.
inline constexpr std::size_t PAINT_ANCHORS = 6;

struct PaintTargetQuery {
  std::uint8_t team = 0;
  glm::vec3 origin{0.0f};
  // Unit.
  glm::vec3 view{0.0f, 0.0f, -1.0f};
  std::optional<glm::vec3> previous;
  // The route's nodes ahead; the first PAINT_ANCHORS are tried before the random samples.
  std::span<const std::uint32_t> anchor_nodes;
  float max_distance = 0.0f;
};

struct PaintTargetBest {
  float score = 0.0f;
  glm::vec3 point{0.0f};
};

// The running search of pick_paint_target.
struct PaintTargetSearch {
  const NavGraph& nav;
  const arena::Arena& arena;
  // Paint owner per node; nodes past its end have none.
  std::span<const std::uint8_t> owners;
  const PaintTargetQuery& query;
  GameRng& rng;
  std::optional<PaintTargetBest> best;
};

// Scores one node into the search: skipped when already the team's paint, without paint cells,
// nearer than 3 m or beyond the reach; one draw for every node that passes; kept when it beats
// the best and the floor point is in plain view.
void score_paint_target(PaintTargetSearch& search, std::uint32_t node, float base);

// A floor point seen from the origin worth painting: the route's nodes ahead first, then ten
// random samples within 0.8 x the reach.
std::optional<glm::vec3> pick_paint_target(const NavGraph& nav, const arena::Arena& arena,
                                           std::span<const std::uint8_t> owners,
                                           const PaintTargetQuery& query, GameRng& rng);

// A node position within clamp(6 x scale, 1.5, 14) m of the centre, preferably hidden from the
// watcher and in cover; the centre itself when no sample finds a node. Fourteen samples.
glm::vec3 pick_nearby_spot(const NavGraph& nav, const arena::Arena& arena, glm::vec3 centre,
                           float scale, glm::vec3 watcher, GameRng& rng);

// The best node of the query's samples under its kind's paint, threat and friend terms; none
// with zero samples or when no sample lands on a node that can win.
std::optional<std::uint32_t> pick_tactical_spot(const NavGraph& nav, const arena::Arena& arena,
                                                std::span<const std::uint8_t> owners,
                                                const SpotQuery& query, GameRng& rng);
// The same, looking the threats' sectors up into the caller's list, kept so a pick allocates
// nothing once it has grown.
std::optional<std::uint32_t> pick_tactical_spot(const NavGraph& nav, const arena::Arena& arena,
                                                std::span<const std::uint8_t> owners,
                                                const SpotQuery& query, GameRng& rng,
                                                std::vector<std::uint32_t>& threat_sectors);

}  // namespace quillmere::bots
