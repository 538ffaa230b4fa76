// The graph build: standing places on the 1 m grid, typed edges, reachability from the west
// base, sectors and their visibility.
#include <algorithm>
#include <cmath>
#include <compare>
#include <glm/geometric.hpp>
#include <limits>
#include <map>
#include <tuple>

#include "arena/arena_queries.hpp"
#include "arena/places.hpp"
#include "bots/nav_geometry.hpp"
#include "bots/nav_graph.hpp"
#include "eng/core/check.hpp"

namespace quillmere::bots {

namespace {

inline constexpr std::int32_t SAMPLE_MIN_X = -36;
inline constexpr std::int32_t SAMPLE_MAX_X = 35;
inline constexpr std::int32_t SAMPLE_MIN_Z = -24;
inline constexpr std::int32_t SAMPLE_MAX_Z = 23;

// The standing body: 0.8 m square, from 2 cm above the feet to 1.82 m.
inline constexpr float BODY_HALF = 0.4f;
// The gap keeps the box under the feet out of the body test.
inline constexpr float BODY_FOOT = 0.02f;
inline constexpr float BODY_HEAD = 1.82f;
inline constexpr float NEAR_MARGIN = 0.01f;

inline constexpr float EYE_HEIGHT = 1.4f;
inline constexpr float COVER_RANGE = 1.7f;
inline constexpr float PAD_FLOOR_LIMIT = 0.1f;
inline constexpr float PAD_TARGET_REACH = 1.5f;
inline constexpr float PAD_LANDING_SLACK = 0.1f;
inline constexpr float PAD_EDGE_COST = 1.0f;

inline constexpr float WALK_STEP = 0.62f;
inline constexpr float STEP_UP_LIMIT = 1.6f;
inline constexpr float CLIMB_LIMIT = 5.0f;
inline constexpr float SWEEP_SPACING = 0.2f;
inline constexpr float DROP_SAMPLES_PER_METRE = 4.0f;

inline constexpr float SECTOR_SIZE = 4.0f;
inline constexpr float BAND_1_FROM = 1.7f;
inline constexpr float BAND_2_FROM = 3.2f;
inline constexpr float SAME_POINT = 0.01f;

// The reachability seed on the west base.
inline constexpr glm::vec3 SEED_POINT{-31.0f, 1.5f, -3.9f};

// One over the square root of two, so diagonal rays have unit length and COVER_RANGE means the
// same distance in all eight directions.
inline constexpr float DIAGONAL = 0.70710677f;
// The position in this table is the bit number in NavNode::cover, so reordering it changes what
// the stored bits mean.
inline constexpr std::array<glm::vec3, 8> COVER_DIRECTIONS{{
    {1.0f, 0.0f, 0.0f},
    {DIAGONAL, 0.0f, DIAGONAL},
    {0.0f, 0.0f, 1.0f},
    {-DIAGONAL, 0.0f, DIAGONAL},
    {-1.0f, 0.0f, 0.0f},
    {-DIAGONAL, 0.0f, -DIAGONAL},
    {0.0f, 0.0f, -1.0f},
    {DIAGONAL, 0.0f, -DIAGONAL},
}};

struct Offset {
  std::int32_t dx = 0;
  std::int32_t dz = 0;
};
inline constexpr std::array<Offset, 8> NEIGHBOURS{
    {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};

// Quarter points of a cell, in paint_cells order.
inline constexpr std::array<Offset, 4> QUARTERS{{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}};
inline constexpr float QUARTER = 0.25f;

// Holds the half-built graph and the scratch list near_, which near_cell must fill for a cell
// before body_clear or sweep_clear is asked about it. An instance is good for one build, since
// build moves the graph out.
class Builder {
 public:
  explicit Builder(const arena::Arena& arena)
      : arena_(arena), boxes_(arena::boxes_in_metres(arena.boxes)) {}

  // The steps depend on each other: add_edges looks neighbours up through cells, keep_reachable
  // follows the edges and renumbers the nodes, and sectors are formed only from the survivors, so
  // their centroids and visibility describe the final graph.
  NavGraph build() {
    add_nodes();
    graph_.cells.rebuild(graph_.nodes);
    // Nodes go in index order, so each one's edges form one unbroken run that first_edge and
    // edge_count can describe.
    for (std::uint32_t n = 0; n < graph_.nodes.size(); ++n) add_edges(n);
    keep_reachable();
    assign_sectors();
    fill_visibility();
    return std::move(graph_);
  }

 private:
  // Every body test of one cell's nodes, their edges included, stays within the cell and its
  // eight neighbours, so only the boxes reaching that block are tested; the margin covers the
  // rounding of the sweep points.
  void near_cell(std::int32_t x, std::int32_t z) {
    const float margin = BODY_HALF + NEAR_MARGIN;
    arena::boxes_overlapping(
        arena_,
        {static_cast<float>(x - 1) - margin, -std::numeric_limits<float>::max(),
         static_cast<float>(z - 1) - margin},
        {static_cast<float>(x + 2) + margin, std::numeric_limits<float>::max(),
         static_cast<float>(z + 2) + margin},
        near_);
  }

  // The standing body at (x, h, z) is clear of every box near the current cell.
  bool body_clear(float x, float h, float z) const {
    return !any_box_overlaps(near_, {x - BODY_HALF, h + BODY_FOOT, z - BODY_HALF},
                             {x + BODY_HALF, h + BODY_HEAD, z + BODY_HALF});
  }

  // The body test at height h along the horizontal line from a to b, at both ends too.
  bool sweep_clear(glm::vec3 a, glm::vec3 b, float h) const {
    const float distance = std::hypot(b.x - a.x, b.z - a.z);
    // A straight 1 m step is tested at 6 points and a diagonal one, 1.41 m long, at 9; the minimum
    // of one step prevents a division by zero when a and b coincide.
    const int steps = std::max(1, static_cast<int>(std::ceil(distance / SWEEP_SPACING)));
    for (int k = 0; k <= steps; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(steps);
      if (!body_clear(a.x + t * (b.x - a.x), h, a.z + t * (b.z - a.z))) return false;
    }
    return true;
  }

  // The top of each box whose footprint strictly holds the point is a possible floor, in rising
  // order, so a cell may get several nodes, say one on the ground and one on a roof. Equal tops
  // yield one entry.
  std::vector<float> candidate_heights(float px, float pz) const {
    std::vector<float> heights;
    for (const arena::BoxM& box : boxes_) {
      if (box.min.x < px && px < box.max.x && box.min.z < pz && pz < box.max.z)
        heights.push_back(box.max.y);
    }
    // strong_order is a total order even with NaN, which plain less-than is not, and sort needs a
    // consistent one.
    std::sort(heights.begin(), heights.end(),
              [](float a, float b) { return std::strong_order(a, b) < 0; });
    heights.erase(std::unique(heights.begin(), heights.end(),
                              [](float a, float b) { return std::strong_order(a, b) == 0; }),
                  heights.end());
    return heights;
  }

  // The rays run level at eye height, so a box whose top is lower than 1.4 m above the feet gives
  // no cover here. A wall within 1.7 m toward +z alone sets bit 2 and gives 4.
  std::uint8_t cover_bits(glm::vec3 position) const {
    const glm::vec3 eye = position + glm::vec3(0.0f, EYE_HEIGHT, 0.0f);
    std::uint8_t bits = 0;
    for (std::size_t k = 0; k < COVER_DIRECTIONS.size(); ++k) {
      if (arena::nearest_box_hit(arena_, eye, COVER_DIRECTIONS[k], COVER_RANGE))
        bits = static_cast<std::uint8_t>(bits | (1u << k));
    }
    return bits;
  }

  // The first pad whose rectangle holds the point (bounds included) and that lifts it higher.
  const arena::LiftPad* lifting_pad(glm::vec3 p) const {
    for (const arena::LiftPad& pad : arena_.pads) {
      if (pad.area_min.x <= p.x && p.x <= pad.area_max.x && pad.area_min.z <= p.z &&
          p.z <= pad.area_max.z && p.y < pad.target.y + PAD_TARGET_REACH)
        return &pad;
    }
    return nullptr;
  }

  NavNode make_node(glm::vec3 p) const {
    NavNode node;
    node.position = p;
    node.place = static_cast<std::uint8_t>(arena::place_index_at(p));
    for (std::size_t q = 0; q < QUARTERS.size(); ++q) {
      const glm::vec3 corner{p.x + QUARTER * static_cast<float>(QUARTERS[q].dx), p.y,
                             p.z + QUARTER * static_cast<float>(QUARTERS[q].dz)};
      node.paint_cells[q] = first_face_cell(arena_, point_cm(corner), 1, 1).value_or(NO_INDEX);
    }
    node.cover = cover_bits(p);
    node.on_pad = p.y < PAD_FLOOR_LIMIT && lifting_pad(p) != nullptr;
    return node;
  }

  void add_nodes() {
    for (std::int32_t x = SAMPLE_MIN_X; x <= SAMPLE_MAX_X; ++x) {
      for (std::int32_t z = SAMPLE_MIN_Z; z <= SAMPLE_MAX_Z; ++z) {
        const float px = static_cast<float>(x) + 0.5f;
        const float pz = static_cast<float>(z) + 0.5f;
        near_cell(x, z);
        for (const float h : candidate_heights(px, pz)) {
          if (body_clear(px, h, pz)) graph_.nodes.push_back(make_node({px, h, pz}));
        }
      }
    }
  }

  // The wall between n and the cell a straight step away, facing back toward n: four points
  // from 0.3 m above n's floor to 0.3 m below the top, each on a face that takes paint.
  std::optional<std::uint32_t> climb_link(const NavNode& n, Offset step, float dy) {
    // The points split the span between the two margins into thirds: for dy = 3 they lie at 0.3,
    // 1.1, 1.9 and 2.7 m.
    const float h1 = 0.3f;
    const float h2 = 0.3f + (dy - 0.6f) / 3.0f;
    const float h3 = 0.3f + 2.0f * (dy - 0.6f) / 3.0f;
    const float h4 = dy - 0.3f;
    const std::uint32_t axis = step.dx != 0 ? 0 : 2;
    // 1 stands for a face looking along the positive axis: a step to -x meets a wall that faces
    // +x.
    const std::uint8_t facing = (step.dx < 0 || step.dz < 0) ? 1 : 0;
    ClimbLink link;
    const std::array<float, 4> heights{h1, h2, h3, h4};
    for (std::size_t k = 0; k < heights.size(); ++k) {
      const glm::vec3 point = step.dx != 0
                                  ? glm::vec3{n.position.x + static_cast<float>(step.dx) / 2.0f,
                                              n.position.y + heights[k], n.position.z}
                                  : glm::vec3{n.position.x, n.position.y + heights[k],
                                              n.position.z + static_cast<float>(step.dz) / 2.0f};
      const std::optional<std::uint32_t> cell = wall_cell_at(arena_, point, axis, facing);
      // One unpaintable point rules out the climb. The link is stored only after all four pass, so
      // climb_links never holds a partly filled one.
      if (!cell) return std::nullopt;
      link.wall_cells[k] = *cell;
      link.wall_points[k] = point;
    }
    graph_.climb_links.push_back(link);
    return static_cast<std::uint32_t>(graph_.climb_links.size() - 1);
  }

  // At most one edge n -> m by the height between them.
  std::optional<NavEdge> edge_between(const NavNode& n, const NavNode& m, std::uint32_t target,
                                      Offset step) {
    const glm::vec3 a = n.position;
    const glm::vec3 b = m.position;
    const float dy = b.y - a.y;
    const float distance = std::hypot(b.x - a.x, b.z - a.z);
    // Sweeping at the higher floor lifts the body over the small step itself: from 0 to 0.5 m both
    // ends are tested at 0.5.
    if (std::abs(dy) <= WALK_STEP) {
      if (!sweep_clear(a, b, std::max(a.y, b.y))) return std::nullopt;
      return NavEdge{target, distance, NO_INDEX, NavEdgeKind::Walk};
    }
    if (dy < -WALK_STEP) {
      if (!sweep_clear(a, b, a.y)) return std::nullopt;
      // After crossing at the upper level, the body must also fit all the way down over the
      // landing: a fall of 2 m is tested at 9 heights, 0.25 m apart.
      const float fall = a.y - b.y;
      const int samples = std::max(1, static_cast<int>(std::ceil(fall * DROP_SAMPLES_PER_METRE)));
      for (int i = 0; i <= samples; ++i) {
        const float h = b.y + static_cast<float>(i) * fall / static_cast<float>(samples);
        if (!body_clear(b.x, h, b.z)) return std::nullopt;
      }
      return NavEdge{target, distance, NO_INDEX, NavEdgeKind::Drop};
    }
    if (dy <= STEP_UP_LIMIT) {
      // The body rises in place first and then moves across, so it needs headroom over a as well
      // as over b.
      if (!body_clear(a.x, b.y, a.z) || !sweep_clear(a, b, b.y)) return std::nullopt;
      return NavEdge{target, distance, NO_INDEX, NavEdgeKind::StepUp};
    }
    // Diagonal neighbours meet only at a corner, so there is no shared wall to climb.
    const bool straight = step.dx == 0 || step.dz == 0;
    if (dy <= CLIMB_LIMIT && straight) {
      const std::optional<std::uint32_t> link = climb_link(n, step, dy);
      if (!link) return std::nullopt;
      // The height counts as extra cost: climbing 3 m over a 1 m step costs 4.
      return NavEdge{target, distance + dy, *link, NavEdgeKind::Climb};
    }
    return std::nullopt;
  }

  void add_edges(std::uint32_t index) {
    // The reference stays valid because adding edges and climb links never grows the node list.
    NavNode& n = graph_.nodes[index];
    n.first_edge = static_cast<std::uint32_t>(graph_.edges.size());
    // Plain truncation would put -3.5 in cell -3 instead of -4.
    const std::int32_t cx = static_cast<std::int32_t>(std::floor(n.position.x));
    const std::int32_t cz = static_cast<std::int32_t>(std::floor(n.position.z));
    near_cell(cx, cz);
    for (const Offset& step : NEIGHBOURS) {
      for (const std::uint32_t m : graph_.cells.find(cx + step.dx, cz + step.dz)) {
        if (const std::optional<NavEdge> edge = edge_between(n, nav_node(graph_, m), m, step))
          graph_.edges.push_back(*edge);
      }
    }
    if (n.on_pad) add_pad_edge(n);
    const std::size_t count = graph_.edges.size() - n.first_edge;
    CHECK(count <= 0xFFFFu, "too many edges on one nav node");
    n.edge_count = static_cast<std::uint16_t>(count);
  }

  // Only the first pad that holds the node counts, landing or not.
  void add_pad_edge(const NavNode& n) {
    const arena::LiftPad* pad = lifting_pad(n.position);
    if (pad == nullptr) return;
    const glm::vec3 target = pad->target;
    // Takes the first node in the target's cell within 0.1 m of its height; without one the pad
    // gets no edge. The cost is a flat 1, however far the pad throws.
    for (const std::uint32_t m : nodes_in_cell(graph_, target.x, target.z)) {
      if (std::abs(nav_node(graph_, m).position.y - target.y) < PAD_LANDING_SLACK) {
        graph_.edges.push_back(NavEdge{m, PAD_EDGE_COST, NO_INDEX, NavEdgeKind::Pad});
        return;
      }
    }
  }

  // Only what the west base reaches along edge directions survives, renumbered in order.
  void keep_reachable() {
    const std::optional<std::uint32_t> seed = nearest_node(graph_, SEED_POINT);
    CHECK(seed.has_value(), "the spawn point is on the graph");
    std::vector<std::uint8_t> reached(graph_.nodes.size(), 0);
    std::vector<std::uint32_t> stack{*seed};
    reached[*seed] = 1;
    while (!stack.empty()) {
      const std::uint32_t n = stack.back();
      stack.pop_back();
      // Edges are one-way, so a place that can only be dropped into is kept even if nothing leads
      // back out.
      for (const NavEdge& edge : out_edges(graph_, n)) {
        CHECK(edge.target < reached.size(), "nav edge target out of range");
        if (reached[edge.target] == 0) {
          reached[edge.target] = 1;
          stack.push_back(edge.target);
        }
      }
    }
    std::vector<std::uint32_t> renumber(graph_.nodes.size(), NO_INDEX);
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < graph_.nodes.size(); ++i) {
      if (reached[i] != 0) renumber[i] = kept++;
    }
    std::vector<NavNode> nodes;
    std::vector<NavEdge> edges;
    nodes.reserve(kept);
    for (std::uint32_t i = 0; i < graph_.nodes.size(); ++i) {
      if (reached[i] == 0) continue;
      // out_edges still reads the old arrays, so the compacted ones are built aside and moved in
      // after the loop. climb_links is left alone, so the link indices copied with the edges stay
      // right.
      NavNode node = graph_.nodes[i];
      node.first_edge = static_cast<std::uint32_t>(edges.size());
      for (const NavEdge& edge : out_edges(graph_, i)) {
        if (renumber[edge.target] == NO_INDEX) continue;
        NavEdge copy = edge;
        copy.target = renumber[edge.target];
        edges.push_back(copy);
      }
      node.edge_count = static_cast<std::uint16_t>(edges.size() - node.first_edge);
      nodes.push_back(node);
    }
    graph_.nodes = std::move(nodes);
    graph_.edges = std::move(edges);
    // The cell index still holds the old numbers.
    graph_.cells.rebuild(graph_.nodes);
  }

  // Limits belong to the upper band: 1.7 is band 1 and 3.2 is band 2.
  static std::uint8_t band_of(float y) {
    if (y < BAND_1_FROM) return 0;
    if (y < BAND_2_FROM) return 1;
    return 2;
  }

  void assign_sectors() {
    using Key = std::tuple<std::int32_t, std::int32_t, std::uint8_t>;
    std::map<Key, std::uint16_t> numbers;
    std::vector<glm::vec3> sums;
    std::vector<std::uint32_t> counts;
    for (NavNode& node : graph_.nodes) {
      // floor keeps the cells on both sides of zero apart: x = -3.5 gives -1 and x = 3.5 gives 0.
      // The band separates levels that lie above each other.
      const Key key{static_cast<std::int32_t>(std::floor(node.position.x / SECTOR_SIZE)),
                    static_cast<std::int32_t>(std::floor(node.position.z / SECTOR_SIZE)),
                    band_of(node.position.y)};
      // The candidate number is the next free one and is used only for a new key, so sectors are
      // numbered without gaps in node order.
      auto [it, fresh] = numbers.try_emplace(key, static_cast<std::uint16_t>(sums.size()));
      if (fresh) {
        CHECK(sums.size() < 0xFFFFu, "too many nav sectors");
        sums.emplace_back(0.0f);
        counts.push_back(0);
      }
      node.sector = it->second;
      sums[it->second] += node.position;
      ++counts[it->second];
    }
    graph_.sector_centroids.resize(sums.size());
    // A sector exists only because a node created it, so no count is zero.
    for (std::size_t s = 0; s < sums.size(); ++s)
      graph_.sector_centroids[s] = sums[s] / static_cast<float>(counts[s]);
  }

  // Row a of a bit matrix; with b = 70, bit 6 of the row's second word is set.
  void set_visible(std::size_t a, std::size_t b) {
    graph_.sector_visibility[a * graph_.sector_words + b / 64] |= std::uint64_t{1} << (b % 64);
  }

  void fill_visibility() {
    const std::size_t sectors = graph_.sector_centroids.size();
    graph_.sector_words = (sectors + 63) / 64;
    graph_.sector_visibility.assign(sectors * graph_.sector_words, 0);
    const glm::vec3 eye{0.0f, EYE_HEIGHT, 0.0f};
    for (std::size_t a = 0; a < sectors; ++a) {
      // Visibility is stored symmetrically, so each pair is tested once and written both ways;
      // starting at a makes every sector visible to itself, since its distance is 0.
      for (std::size_t b = a; b < sectors; ++b) {
        const glm::vec3 from = graph_.sector_centroids[a] + eye;
        const glm::vec3 to = graph_.sector_centroids[b] + eye;
        const float d = glm::length(to - from);
        // A sight line to a point is the line to a box of no size at that point.
        const bool visible = d < SAME_POINT || arena_.boxes.empty() ||
                             arena::line_of_sight_to_box(from, arena_, to, to);
        if (visible) {
          set_visible(a, b);
          set_visible(b, a);
        }
      }
    }
  }

  // Only referenced, so the arena must outlive the builder.
  const arena::Arena& arena_;
  const std::vector<arena::BoxM> boxes_;
  std::vector<arena::BoxM> near_;
  NavGraph graph_;
};

}  // namespace

NavGraph build_nav_graph(const arena::Arena& arena) { return Builder(arena).build(); }

}  // namespace quillmere::bots
