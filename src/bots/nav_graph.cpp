// Checked access to the navigation graph and its queries.
#include "bots/nav_graph.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <limits>

#include "bots/nav_geometry.hpp"
#include "eng/core/check.hpp"

namespace quillmere::bots {

namespace {

inline constexpr int NEAREST_RINGS = 4;
inline constexpr float NEAREST_HEIGHT_SLACK = 0.1f;
inline constexpr float BELOW_PENALTY = 0.5f;
inline constexpr float ABOVE_PENALTY = 3.0f;
inline constexpr float INFLUENCE_RANGE = 32.0f;
// Metres a farther ring must lie beyond the best score to be left unsearched; far above the
// rounding of the distances compared.
inline constexpr float RING_SKIP_MARGIN = 1.0e-3f;

// Values far outside any arena, and NaN, land on a far cell that holds no nodes; the rings
// around it stay within 32 bits.
std::int32_t floor_cell(float v) {
  constexpr float FAR_CELL = 1.0e9f;
  if (!(v > -FAR_CELL && v < FAR_CELL)) return static_cast<std::int32_t>(FAR_CELL);
  return static_cast<std::int32_t>(std::floor(v));
}

float nearest_score(glm::vec3 point, glm::vec3 node) {
  const float dx = point.x - node.x;
  const float dz = point.z - node.z;
  const float e = point.y + NEAREST_HEIGHT_SLACK - node.y;
  const float penalty = e >= 0.0f ? BELOW_PENALTY * e : -ABOVE_PENALTY * e;
  return std::sqrt(dx * dx + dz * dz) + penalty;
}

}  // namespace

void NavCellIndex::rebuild(std::span<const NavNode> nodes) {
  *this = NavCellIndex{};
  if (nodes.empty()) return;
  std::int32_t max_x = std::numeric_limits<std::int32_t>::min();
  std::int32_t max_z = std::numeric_limits<std::int32_t>::min();
  min_x_ = std::numeric_limits<std::int32_t>::max();
  min_z_ = std::numeric_limits<std::int32_t>::max();
  for (const NavNode& node : nodes) {
    const std::int32_t x = floor_cell(node.position.x);
    const std::int32_t z = floor_cell(node.position.z);
    min_x_ = std::min(min_x_, x);
    min_z_ = std::min(min_z_, z);
    max_x = std::max(max_x, x);
    max_z = std::max(max_z, z);
  }
  width_ = max_x - min_x_ + 1;
  depth_ = max_z - min_z_ + 1;
  const auto cell_of = [&](const NavNode& node) {
    return static_cast<std::size_t>(floor_cell(node.position.x) - min_x_) *
               static_cast<std::size_t>(depth_) +
           static_cast<std::size_t>(floor_cell(node.position.z) - min_z_);
  };
  // Counting sort by cell; nodes are visited in index order, so every cell lists them ascending.
  starts_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(depth_) + 1, 0);
  for (const NavNode& node : nodes) ++starts_[cell_of(node) + 1];
  for (std::size_t c = 1; c < starts_.size(); ++c) starts_[c] += starts_[c - 1];
  nodes_.resize(nodes.size());
  std::vector<std::uint32_t> fill(starts_.begin(), starts_.end() - 1);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    nodes_[fill[cell_of(nodes[i])]++] = static_cast<std::uint32_t>(i);
}

std::span<const std::uint32_t> NavCellIndex::find(std::int32_t x, std::int32_t z) const {
  // 64-bit differences: a cell far outside must not wrap into the rectangle.
  const std::int64_t dx = static_cast<std::int64_t>(x) - min_x_;
  const std::int64_t dz = static_cast<std::int64_t>(z) - min_z_;
  if (dx < 0 || dz < 0 || dx >= width_ || dz >= depth_) return {};
  const std::size_t cell = static_cast<std::size_t>(dx * depth_ + dz);
  return std::span<const std::uint32_t>(nodes_).subspan(starts_[cell],
                                                        starts_[cell + 1] - starts_[cell]);
}

const ClimbLink& nav_climb_link(const NavGraph& nav, std::uint32_t link) {
  CHECK(link < nav.climb_links.size(), "climb link index out of range");
  return nav.climb_links[link];
}

glm::vec3 sector_centroid(const NavGraph& nav, std::uint32_t sector) {
  CHECK(sector < nav.sector_centroids.size(), "nav sector index out of range");
  return nav.sector_centroids[sector];
}

bool sectors_see(const NavGraph& nav, std::uint32_t a, std::uint32_t b) {
  const std::size_t sectors = nav.sector_centroids.size();
  CHECK(a < sectors && b < sectors, "nav sector index out of range");
  const std::size_t word = a * nav.sector_words + b / 64;
  CHECK(word < nav.sector_visibility.size(), "sector visibility word out of range");
  return ((nav.sector_visibility[word] >> (b % 64)) & 1u) != 0;
}

std::optional<std::uint32_t> nearest_node(const NavGraph& nav, glm::vec3 point) {
  const std::int32_t cx = floor_cell(point.x);
  const std::int32_t cz = floor_cell(point.z);
  std::optional<std::uint32_t> best;
  float best_score = std::numeric_limits<float>::infinity();
  const auto visit = [&](std::int32_t i, std::int32_t j) {
    for (const std::uint32_t node : nav.cells.find(cx + i, cz + j)) {
      const float score = nearest_score(point, nav_node(nav, node).position);
      if (!best || score < best_score) {
        best = node;
        best_score = score;
      }
    }
  };
  const float across_x = point.x - static_cast<float>(cx);
  const float across_z = point.z - static_cast<float>(cz);
  const float side = std::min({across_x, 1.0f - across_x, across_z, 1.0f - across_z});
  for (std::int32_t r = 0; r <= NEAREST_RINGS; ++r) {
    // The ring's cells in the order i outer, j inner, both from -r to r.
    for (std::int32_t i = -r; i <= r; ++i) {
      if (i == -r || i == r) {
        for (std::int32_t j = -r; j <= r; ++j) visit(i, j);
      } else {
        visit(i, -r);
        if (r > 0) visit(i, r);
      }
    }
    if (best && best_score <= static_cast<float>(r)) return best;
    // Every cell of the next rings lies at least r + the distance to the nearest side of the
    // point's cell away, and the height penalty only adds: when that is beyond the best score,
    // no later node can beat it and the search would end with it.
    if (best && best_score + RING_SKIP_MARGIN <= static_cast<float>(r) + side) return best;
  }
  return best;
}

std::span<const std::uint32_t> nodes_in_cell(const NavGraph& nav, float x, float z) {
  return nav.cells.find(floor_cell(x), floor_cell(z));
}

std::optional<std::uint32_t> wall_cell_at(const arena::Arena& arena, glm::vec3 point,
                                          std::uint32_t axis, std::uint8_t facing) {
  return first_face_cell(arena, point_cm(point), axis, facing);
}

void node_paint_owners(const NavGraph& nav, const paint::PaintGrid& grid,
                       std::vector<std::uint8_t>& owners) {
  owners.resize(nav.nodes.size(), OWNER_MIXED);
  for (std::size_t i = 0; i < nav.nodes.size(); ++i) {
    std::array<std::uint32_t, 3> counts{};
    bool any = false;
    for (const std::uint32_t cell : nav.nodes[i].paint_cells) {
      if (cell == NO_INDEX) continue;
      any = true;
      ++counts[paint_value(grid, cell) % 3];
    }
    const std::uint32_t unpainted = counts[0];
    const std::uint32_t team0 = counts[1];
    const std::uint32_t team1 = counts[2];
    if (!any) {
      owners[i] = OWNER_NO_CELLS;
    } else if (team0 > team1 && team0 >= unpainted) {
      owners[i] = 1;
    } else if (team1 > team0 && team1 >= unpainted) {
      owners[i] = 2;
    } else {
      owners[i] = OWNER_MIXED;
    }
  }
}

void spread_sector_influence(const NavGraph& nav, std::span<float> values, glm::vec3 point,
                             float amount) {
  const std::optional<std::uint32_t> node = nearest_node(nav, point);
  if (!node) return;
  const std::uint32_t from = nav_node(nav, *node).sector;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto sector = static_cast<std::uint32_t>(i);
    const float d = glm::length(point - sector_centroid(nav, sector));
    if (d < INFLUENCE_RANGE && sectors_see(nav, from, sector))
      values[i] += (1.0f - d / INFLUENCE_RANGE) * amount;
  }
}

}  // namespace quillmere::bots
