// The three spot pickers. Every draw is one step of the game's generator, in the order the
// pickers make them, so a seeded run picks the same spots.
#include "bots/tactical_spots.hpp"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <limits>
#include <vector>

#include "arena/arena_queries.hpp"
#include "bots/facing.hpp"

namespace quillmere::bots {

namespace {

// Picks places for bots by random sampling: a picker draws points in a disc, takes a navigation
// node from the grid cell under each, scores it and keeps the best. Paint targets also try the
// caller's anchor nodes first, and both passes share one running best in the search record.
// Tactical spots sum height, distance, paint, threats and friends, weighted by the kind of spot. A
// cell without nodes uses up its sample, so a search can end empty: two pickers then return
// nullopt, the nearby one its centre.
inline constexpr float LOWEST_SCORE = std::numeric_limits<float>::lowest();
inline constexpr int PAINT_SAMPLES = 10;
inline constexpr int NEARBY_SAMPLES = 14;
inline constexpr float MIN_PAINT_DISTANCE = 3.0f;

// Two draws: the angle, then the share of the radius (its square root, so samples cover the disc
// evenly).
glm::vec2 disc_sample(glm::vec3 centre, float radius, GameRng& rng) {
  const float angle = TWO_PI * rng.uniform();
  const float d = std::sqrt(rng.uniform()) * radius;
  // The second component carries the world z, and callers hand it on to nodes_in_cell as such.
  return {centre.x + std::cos(angle) * d, centre.z + std::sin(angle) * d};
}

// 0 (mixed or unpainted) for a node past the owner list.
std::uint8_t owner_of(std::span<const std::uint8_t> owners, std::uint32_t node) {
  return node < owners.size() ? owners[node] : OWNER_MIXED;
}

bool is_team_paint(std::uint8_t owner) { return owner == 1 || owner == 2; }

// Team + 1 in a byte: with no team (255) an unpainted node counts as the team's own.
std::uint8_t own_owner(std::uint8_t team) { return static_cast<std::uint8_t>(team + 1); }

float horizontal_distance(glm::vec3 a, glm::vec3 b) { return horizontal_length(a - b); }

float paint_term(SpotKind kind, std::uint8_t owner, std::uint8_t team) {
  // With team 255 the paint of either team counts as other.
  const bool own = owner == own_owner(team);
  const bool other = is_team_paint(owner) && !own;
  switch (kind) {
    case SpotKind::Covered:
    case SpotKind::Lookout:
      return own ? 0.5f : other ? -0.9f : 0.0f;
    case SpotKind::Hidden:
      return own ? 2.2f : other ? -1.5f : 0.0f;
    case SpotKind::Unclaimed:
      return own ? -1.6f : other ? 1.2f : 0.8f;
  }
  return 0.0f;
}

// Whether the node's cover bits face the threat: the 45-degree direction nearest to it or
// either neighbour.
bool covered_from(const NavNode& node, glm::vec3 threat) {
  const float angle = std::atan2(threat.z - node.position.z, threat.x - node.position.x);
  // Bit k stands for k times 45 degrees, turning from +x towards +z. A threat at 100 degrees gives
  // k = 2, so bits 1, 2 and 3 are tested.
  const long k = std::lround(angle / (PI / 4.0f));
  for (long bit = k - 1; bit <= k + 1; ++bit) {
    // bit runs from -5 to 5 and % keeps the sign, so 8 is added before the second %: -5 becomes 3.
    if ((node.cover >> (((bit % 8) + 8) % 8)) & 1u) return true;
  }
  return false;
}

float threat_term(SpotKind kind, bool exposed, bool covered, float weight, float distance) {
  const float cover_bonus = covered ? 0.7f * weight : 0.0f;
  // Only Hidden uses this: distance from the threat pays up to the full weight, reached at 20 m.
  const float far = std::min(distance, 20.0f) / 20.0f * weight;
  switch (kind) {
    case SpotKind::Covered:
    case SpotKind::Unclaimed:
      // Cover is tested first, so a covered node earns its bonus even when the threat can see it.
      if (covered) return 0.5f * weight;
      return exposed ? -1.2f * weight : 0.0f;
    case SpotKind::Lookout:
      // A lookout wants to see the threat and still have cover: with both, weight 1 gives 1.4 +
      // 0.7 = 2.1.
      return (exposed ? 1.4f * weight : -0.3f * weight) + cover_bonus;
    case SpotKind::Hidden:
      return (exposed ? -3.5f * weight : 0.0f) + far;
  }
  return 0.0f;
}

bool exposed_to(const NavGraph& nav, const arena::Arena& arena, const NavNode& node,
                std::uint32_t threat_sector, glm::vec3 threat) {
  // The sector test spares the ray for pairs of sectors that cannot see each other. A threat
  // without a sector exposes nobody.
  if (threat_sector == NO_INDEX || !sectors_see(nav, node.sector, threat_sector)) return false;
  const glm::vec3 a = node.position + glm::vec3(0.0f, 1.4f, 0.0f);
  const glm::vec3 b = threat + glm::vec3(0.0f, 1.2f, 0.0f);
  if (!(glm::length(b - a) > 0.1f)) return false;
  return arena::line_of_sight_to_box(a, arena, b, b);
}

float friend_term(glm::vec3 mate, glm::vec3 spot) {
  const float g = glm::length(mate - spot);
  // Crowding costs 1.1 on top of a mate and fades to 0 at 3.5 m; at 1.75 m it is 0.55. From there
  // up to 12 m company earns a small bonus.
  if (g < 3.5f) return -1.1f * (1.0f - g / 3.5f);
  return g < 12.0f ? 0.2f : 0.0f;
}

// The score of a tactical candidate; LOWEST_SCORE when it may not win.
float spot_score(const NavGraph& nav, const arena::Arena& arena,
                 std::span<const std::uint8_t> owners, const SpotQuery& query,
                 std::span<const std::uint32_t> threat_sectors, std::uint32_t candidate) {
  const NavNode& node = nav_node(nav, candidate);
  const glm::vec3 m = node.position;
  const float from_centre = horizontal_distance(m, query.centre);
  // The sampled point lies in the disc, but the node taken from its cell may lie outside it or on
  // another level, so both are checked again.
  if (query.within_radius &&
      (std::abs(m.y - query.centre.y) > 2.0f || from_centre > query.radius)) {
    return LOWEST_SCORE;
  }
  const float spread = query.kind == SpotKind::Hidden ? 0.5f : 1.2f;
  // Each 18 m from the anchor costs 1 point, and standing at the edge of the radius costs the
  // whole spread. The floor of 1 keeps a tiny radius from blowing up the quotient.
  float score = m.y * query.height_weight - glm::length(m - query.anchor) / 18.0f -
                from_centre / std::max(query.radius, 1.0f) * spread;
  score += paint_term(query.kind, owner_of(owners, candidate), query.team);
  for (std::size_t i = 0; i < query.threats.size(); ++i) {
    const SpotThreat& threat = query.threats[i];
    // threat_sectors runs parallel to query.threats, so it needs one entry per threat in the same
    // order.
    const bool exposed = exposed_to(nav, arena, node, threat_sectors[i], threat.position);
    score += threat_term(query.kind, exposed, covered_from(node, threat.position), threat.weight,
                         glm::length(threat.position - m));
  }
  for (const glm::vec3 mate : query.friends) score += friend_term(mate, m);
  if (node.cover != 0) score += 0.25f;
  return score;
}

}  // namespace

// Replaces the search's best if this node beats it; base is the head start the caller grants.
void score_paint_target(PaintTargetSearch& search, std::uint32_t node, float base) {
  const PaintTargetQuery& query = search.query;
  const std::uint8_t owner = owner_of(search.owners, node);
  if (owner == OWNER_NO_CELLS || owner == own_owner(query.team)) return;
  const float paint = is_team_paint(owner) ? 1.8f : 1.0f;
  const glm::vec3 point = nav_node(search.nav, node).position + glm::vec3(0.0f, 0.05f, 0.0f);
  const float h = glm::length(point - query.origin);
  // The minimum distance also keeps the division by h below away from zero.
  if (h > query.max_distance || h < MIN_PAINT_DISTANCE) return;
  // Pulls towards the previous target: a point 10 m from it with a maximum distance of 20 loses
  // 0.4.
  const float stick =
      query.previous ? 0.8f * glm::length(*query.previous - point) / query.max_distance : 0.0f;
  // Drawn only after the owner and distance tests, so a rejected node uses no generator step.
  // Moving this line would change the later picks of a seeded run.
  const float u = search.rng.uniform();
  const glm::vec3 direction = (point - query.origin) / h;
  const float facing = glm::dot(query.view, direction);
  const float score =
      base + paint + 0.25f * u - 0.3f * h / query.max_distance - stick - 0.8f * (1.0f - facing);
  if (search.best && !(score > search.best->score)) return;
  // The ray is cast only for a candidate that would win.
  if (arena::nearest_box_hit(search.arena, query.origin, direction, h - 0.25f)) return;
  search.best = PaintTargetBest{score, point};
}

std::optional<glm::vec3> pick_paint_target(const NavGraph& nav, const arena::Arena& arena,
                                           std::span<const std::uint8_t> owners,
                                           const PaintTargetQuery& query, GameRng& rng) {
  PaintTargetSearch search{nav, arena, owners, query, rng, std::nullopt};
  const std::size_t anchors = std::min(query.anchor_nodes.size(), PAINT_ANCHORS);
  for (std::size_t i = 0; i < anchors; ++i) score_paint_target(search, query.anchor_nodes[i], 0.8f);
  for (int sample = 0; sample < PAINT_SAMPLES; ++sample) {
    const glm::vec2 at = disc_sample(query.origin, 0.8f * query.max_distance, rng);
    const std::span<const std::uint32_t> cell = nodes_in_cell(nav, at.x, at.y);
    // Must come before the index draw, as a modulo by an empty cell's size would divide by zero.
    if (cell.empty()) continue;
    score_paint_target(search, cell[rng.next() % cell.size()], 0.0f);
  }
  if (!search.best) return std::nullopt;
  return search.best->point;
}

glm::vec3 pick_nearby_spot(const NavGraph& nav, const arena::Arena& arena, glm::vec3 centre,
                           float scale, glm::vec3 watcher, GameRng& rng) {
  // Scale 1 gives 6 m; scale 3 would give 18 and is held to 14.
  const float r = std::min(14.0f, std::max(1.5f, 6.0f * scale));
  glm::vec3 result = centre;
  float best = LOWEST_SCORE;
  for (int sample = 0; sample < NEARBY_SAMPLES; ++sample) {
    const glm::vec2 at = disc_sample(centre, r, rng);
    const std::span<const std::uint32_t> cell = nodes_in_cell(nav, at.x, at.y);
    if (cell.empty()) continue;
    const NavNode& node = nav_node(nav, cell.front());
    const glm::vec3 head = node.position + glm::vec3(0.0f, 1.0f, 0.0f);
    const bool hidden = glm::length(head - watcher) > 0.1f &&
                        !arena::line_of_sight_to_box(watcher, arena, head, head);
    // Being hidden outweighs cover and the random spread together, which add at most 1.1.
    const float score = (hidden ? 2.0f : 0.0f) + (node.cover != 0 ? 0.6f : 0.0f) -
                        glm::length(node.position - centre) / std::max(r, 1.0f) +
                        0.5f * rng.uniform();
    if (score > best) {
      best = score;
      result = node.position;
    }
  }
  return result;
}

std::optional<std::uint32_t> pick_tactical_spot(const NavGraph& nav, const arena::Arena& arena,
                                                std::span<const std::uint8_t> owners,
                                                const SpotQuery& query, GameRng& rng) {
  std::vector<std::uint32_t> threat_sectors;
  // Serves callers that keep no list of their own; the other overload reuses the caller's storage.
  return pick_tactical_spot(nav, arena, owners, query, rng, threat_sectors);
}

std::optional<std::uint32_t> pick_tactical_spot(const NavGraph& nav, const arena::Arena& arena,
                                                std::span<const std::uint8_t> owners,
                                                const SpotQuery& query, GameRng& rng,
                                                std::vector<std::uint32_t>& threat_sectors) {
  if (query.samples == 0) return std::nullopt;
  // The threats' sectors do not depend on the candidate: look them up once.
  threat_sectors.clear();
  for (const SpotThreat& threat : query.threats) {
    const std::optional<std::uint32_t> near = nearest_node(nav, threat.position);
    // NO_INDEX is stored rather than skipped, which keeps the two lists aligned.
    threat_sectors.push_back(near ? nav_node(nav, *near).sector : NO_INDEX);
  }
  std::optional<std::uint32_t> best;
  float best_value = LOWEST_SCORE;
  for (std::uint32_t sample = 0; sample < query.samples; ++sample) {
    const glm::vec2 at = disc_sample(query.centre, query.radius, rng);
    const std::span<const std::uint32_t> cell = nodes_in_cell(nav, at.x, at.y);
    if (cell.empty()) continue;
    const std::uint32_t candidate = cell[rng.next() % cell.size()];
    const float score = spot_score(nav, arena, owners, query, threat_sectors, candidate);
    // Steadiness 1 removes the spread but still draws, so the generator advances equally for every
    // steadiness.
    const float value = score + 2.5f * (1.0f - query.steadiness) * rng.uniform();
    // Adding a few units to LOWEST_SCORE rounds back to it, so a refused candidate fails here
    // whatever it drew.
    if (value > LOWEST_SCORE && (!best || value > best_value)) {
      best = candidate;
      best_value = value;
    }
  }
  return best;
}

}  // namespace quillmere::bots
