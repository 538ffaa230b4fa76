// Which blockers stand in the view and how their opacity follows.
#include "render/view_blockers.hpp"

#include <algorithm>
#include <cmath>

#include "arena/arena_queries.hpp"
#include "input/camera_boom.hpp"

namespace quillmere::render {
namespace {

// Props that are the look of a box the arena mesh leaves out, and those lying flat on the floor.
constexpr std::array<std::string_view, 5> BOX_PROPS{"models/container.glb", "models/barrier.glb",
                                                    "models/silo.glb", "models/pump.glb",
                                                    "models/drums.glb"};
constexpr std::array<std::string_view, 2> FLAT_PROPS{"models/pad.glb", "models/lift_pad.glb"};

// Metres above the feet.
constexpr std::array<float, 3> BODY_HEIGHTS{0.4f, 1.2f, 1.7f};

// Easing alone only creeps toward its target. The snap makes a returning blocker reach exactly 1,
// which merge_opaque_sight_blockers waits for before taking its share back.
constexpr float SNAP = 0.01f;

// Whether the segment from a to b crosses the triangle (p0, p1, p2), ends included.
bool segment_crosses_triangle(glm::vec3 a, glm::vec3 b, glm::vec3 p0, glm::vec3 p1, glm::vec3 p2) {
  // Solves for the crossing point: u and v are its weights toward p1 and p2, t its fraction of the
  // way from a to b. The sign of det is not tested, so a triangle counts from either side.
  const glm::vec3 d = b - a, e1 = p1 - p0, e2 = p2 - p0;
  const glm::vec3 h = glm::cross(d, e2);
  const float det = glm::dot(e1, h);
  if (det == 0.0f) return false;  // parallel to its plane
  const float inv = 1.0f / det;
  const glm::vec3 s = a - p0;
  const float u = inv * glm::dot(s, h);
  if (u < 0.0f || u > 1.0f) return false;
  const glm::vec3 q = glm::cross(s, e1);
  const float v = inv * glm::dot(d, q);
  if (v < 0.0f || u + v > 1.0f) return false;
  const float t = inv * glm::dot(e2, q);
  return t >= 0.0f && t <= 1.0f;
}

}  // namespace

std::optional<SightBlockingProp> prop_sight(const arena::Arena& arena, std::string_view file,
                                            glm::vec3 at) {
  const auto listed = [&](std::span<const std::string_view> files) {
    return std::find(files.begin(), files.end(), file) != files.end();
  };
  if (listed(FLAT_PROPS)) return std::nullopt;
  if (!listed(BOX_PROPS)) return SightBlockingProp{};
  for (const arena::ArenaBox& box : arena.boxes) {
    const eng::Aabb bounds = box_bounds(box);
    // Only a box the arena mesh does not draw can be the one this prop stands for. When none
    // contains the prop's position, the prop is measured by its own meshes.
    if (!box.drawn && glm::all(glm::lessThanEqual(bounds.min, at)) &&
        glm::all(glm::lessThanEqual(at, bounds.max)))
      return SightBlockingProp{bounds};
  }
  return SightBlockingProp{};
}

// The order is fixed: legs, chest, head, then the pivot. points_for picks by index, so a new
// height or another order must be matched there.
std::array<glm::vec3, 4> sight_points(glm::vec3 position, float yaw) {
  std::array<glm::vec3, 4> points{};
  for (std::size_t i = 0; i < BODY_HEIGHTS.size(); ++i) {
    points[i] = position + glm::vec3(0.0f, BODY_HEIGHTS[i], 0.0f);
  }
  points.back() = input::boom_pivot(position, yaw);
  return points;
}

// The span looks into the caller's array, which must outlive it.
std::span<const glm::vec3> points_for(SightKind kind, const std::array<glm::vec3, 4>& points) {
  if (kind == SightKind::Dressing) return points;
  return std::span<const glm::vec3>(points).subspan(1, 2);  // chest and head
}

bool box_in_the_way(const eng::Aabb& box, glm::vec3 eye, std::span<const glm::vec3> points) {
  return std::any_of(points.begin(), points.end(), [&](glm::vec3 p) {
    return arena::segment_hits_box(eye, p, box.min, box.max).has_value();
  });
}

bool mesh_in_the_way(const eng::Mesh& mesh, const glm::mat4& placement, glm::vec3 eye,
                     std::span<const glm::vec3> points) {
  if (mesh.topology != eng::PrimitiveTopology::TriangleList) return false;
  // In the mesh's own space: a placement keeps where along a segment it crosses a triangle.
  const glm::mat4 to_mesh = glm::inverse(placement);
  // Moving the segment's ends into mesh space costs one transform per point instead of one per
  // vertex. The placement must be invertible.
  const glm::vec3 a = glm::vec3(to_mesh * glm::vec4(eye, 1.0f));
  // Rounds down to whole triangles, so 7 elements give 6 and the corner lookups stay within the
  // list.
  const std::size_t count = mesh.element_count() / 3 * 3;
  const auto corner = [&](std::size_t i) {
    return mesh.positions[mesh.indices.empty() ? i : mesh.indices[i]];
  };
  for (const glm::vec3 p : points) {
    const glm::vec3 b = glm::vec3(to_mesh * glm::vec4(p, 1.0f));
    for (std::size_t i = 0; i < count; i += 3) {
      if (segment_crosses_triangle(a, b, corner(i), corner(i + 1), corner(i + 2))) return true;
    }
  }
  return false;
}

eng::Aabb placed_bounds(const eng::Aabb& box, const glm::mat4& placement) {
  // Starts inside out, so the first corner sets both ends.
  eng::Aabb out{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
  // All eight corners are needed because a rotation can make any of them the extreme one: a 1 m
  // cube turned 45 degrees about y grows from 0.5 to about 0.71 m either side in x and z. The bits
  // of i choose min or max per axis.
  for (int i = 0; i < 8; ++i) {
    const glm::vec3 corner{(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                           (i & 4) ? box.max.z : box.min.z};
    const glm::vec3 p = glm::vec3(placement * glm::vec4(corner, 1.0f));
    out.min = glm::min(out.min, p);
    out.max = glm::max(out.max, p);
  }
  return out;
}

float eased_opacity(float opacity, bool in_the_way, float dt, float faded) {
  const float target = in_the_way ? faded : 1.0f;
  // At 60 frames per second the step is 12 / 60 = 0.2 of the remaining way, so 1.0 heading for 0.3
  // becomes 0.86, then 0.748. The cap keeps a frame longer than 1/12 s from overshooting.
  const float next = opacity + (target - opacity) * std::min(SEE_THROUGH_RATE * dt, 1.0f);
  return std::abs(target - next) < SNAP ? target : next;
}

eng::Aabb box_bounds(const arena::ArenaBox& box) {
  return {arena::box_min_m(box), arena::box_max_m(box)};
}

void add_layer_share(std::vector<LayerShare>& shares, const eng::Aabb& bounds,
                     ArenaMeshBuilder&& builder, bool tangents) {
  // An empty builder adds no share, so no blocker is spawned for it later.
  if (builder.quad_count() == 0) return;
  shares.push_back({bounds, finish_arena_mesh(std::move(builder), tangents)});
}

eng::Mesh merged_shares(const SightLayer& layer) {
  // Works on a copy, so the fixed part stays untouched for the next merge. The attribute arrays
  // run parallel to the positions, which is why the shares must carry the same attributes as the
  // fixed mesh.
  eng::Mesh mesh = layer.fixed;
  const auto append = [](auto& to, const auto& from) {
    to.insert(to.end(), from.begin(), from.end());
  };
  for (std::size_t i = 0; i < layer.shares.size(); ++i) {
    if (!layer.merged[i]) continue;
    const eng::Mesh& share = layer.shares[i];
    // Taken before the share's vertices are appended: with 24 vertices already present, the
    // share's index 3 becomes 27.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    append(mesh.positions, share.positions);
    append(mesh.normals, share.normals);
    append(mesh.uv0, share.uv0);
    append(mesh.colors, share.colors);
    append(mesh.tangents, share.tangents);
    for (const std::uint32_t index : share.indices) mesh.indices.push_back(base + index);
  }
  return mesh;
}

}  // namespace quillmere::render
