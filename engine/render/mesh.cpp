// Mesh validation, bounds and tangent generation.
#include "eng/render/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "eng/render/skin.hpp"

namespace eng {

namespace {

// Checks meshes and derives what rendering needs from them: bounds, tangents, and moved or merged
// geometry. An optional attribute is either empty or holds one entry per vertex, and
// is_well_formed enforces this before merging and tangent generation index by vertex. Skinned
// bounds take two steps: compute_joint_bounds makes a bind-space box per joint, then
// skinned_bounds places those boxes with the current matrices without visiting the vertices again.
// Merging and tangent generation return their errors before they change the mesh.
template <class T>
bool absent_or_matches(const std::vector<T>& attribute, std::size_t count) {
  return attribute.empty() || attribute.size() == count;
}

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool is_well_formed(const Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  if (!absent_or_matches(mesh.normals, n) || !absent_or_matches(mesh.uv0, n) ||
      !absent_or_matches(mesh.colors, n) || !absent_or_matches(mesh.tangents, n) ||
      !absent_or_matches(mesh.joints, n) || !absent_or_matches(mesh.weights, n)) {
    return false;
  }
  // An empty index list passes, and so does a mesh with no data at all; callers that need vertices
  // must test for them.
  return std::all_of(mesh.indices.begin(), mesh.indices.end(),
                     [n](std::uint32_t i) { return i < n; });
}

std::optional<Aabb> compute_aabb(const Mesh& mesh) {
  if (mesh.positions.empty()) return std::nullopt;
  // Starts at a real vertex, since a box starting at zero would wrongly take in the origin.
  Aabb box{mesh.positions.front(), mesh.positions.front()};
  for (const glm::vec3& p : mesh.positions) {
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
  return box;
}

std::vector<Aabb> compute_joint_bounds(const Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  if (mesh.joints.size() != n || mesh.weights.size() != n || n == 0) return {};
  // Inverted box: the first vertex replaces both corners. Joints that move no vertex keep it, and
  // skinned_bounds skips them by it.
  const Aabb empty{glm::vec3(INFINITY), glm::vec3(-INFINITY)};
  std::vector<Aabb> boxes;
  for (std::size_t v = 0; v < n; ++v) {
    for (int k = 0; k < 4; ++k) {
      // Unused slots still hold a joint number, which would stretch that joint's box. Written as a
      // negation so that a NaN weight is skipped too.
      if (!(mesh.weights[v][k] > 0.0f)) continue;
      // The shader reads joints past its limit as the last one.
      const std::size_t joint = std::min<std::size_t>(mesh.joints[v][k], MAX_JOINTS - 1);
      // Keeps the box index equal to the joint number. If joint 5 comes first, boxes 0 to 4 are
      // added empty.
      if (joint >= boxes.size()) boxes.resize(joint + 1, empty);
      // A vertex goes into the box of each joint that moves it. With weights that sum to 1, its
      // posed position is a mean of those joints' placements, so the union of the placed boxes
      // contains it.
      boxes[joint].min = glm::min(boxes[joint].min, mesh.positions[v]);
      boxes[joint].max = glm::max(boxes[joint].max, mesh.positions[v]);
    }
  }
  return boxes;
}

std::optional<Aabb> skinned_bounds(const std::vector<Aabb>& joint_bounds,
                                   const std::vector<glm::mat4>& joint_matrices) {
  std::optional<Aabb> out;
  for (std::size_t j = 0; j < joint_bounds.size(); ++j) {
    const Aabb& box = joint_bounds[j];
    // One axis is enough, because all three are inverted or filled together.
    if (box.min.x > box.max.x) continue;
    // A joint without a matrix stays in its bind pose.
    const glm::mat4 m = j < joint_matrices.size() ? joint_matrices[j] : glm::mat4(1.0f);
    // Placed box of an affine map: centre moved, extents through |M|.
    const glm::vec3 centre = glm::vec3(m * glm::vec4(box.center(), 1.0f));
    const glm::mat3 a(m);
    const glm::vec3 h = box.half_extents();
    // Absolute values keep opposite axes from cancelling. Half extents (2, 1, 1) turned 90 degrees
    // about z give (1, 2, 1).
    const glm::vec3 extent = glm::abs(a[0]) * h.x + glm::abs(a[1]) * h.y + glm::abs(a[2]) * h.z;
    const Aabb placed{centre - extent, centre + extent};
    if (!out) {
      out = placed;
    } else {
      out->min = glm::min(out->min, placed.min);
      out->max = glm::max(out->max, placed.max);
    }
  }
  return out;
}

// Expects a unit quaternion. Normals can then turn like positions, and the tangent's w stays
// because a rotation does not mirror.
void rotate_mesh(Mesh& mesh, const glm::quat& rotation) {
  for (glm::vec3& p : mesh.positions) p = rotation * p;
  for (glm::vec3& n : mesh.normals) n = rotation * n;
  for (glm::vec4& t : mesh.tangents) t = glm::vec4(rotation * glm::vec3(t), t.w);
}

void translate_mesh(Mesh& mesh, glm::vec3 offset) {
  // Normals and tangents are directions, so an offset leaves them alone.
  for (glm::vec3& p : mesh.positions) p += offset;
}

std::optional<MergeError> merge_mesh(Mesh& into, const Mesh& other) {
  if (!is_well_formed(into) || !is_well_formed(other)) return MergeError::Malformed;
  // Applies to an empty `into` as well, so its topology must be set to match beforehand.
  if (into.topology != other.topology) return MergeError::TopologyMismatch;
  const auto same_presence = [&](const auto& a, const auto& b) {
    // An empty mesh lacks every array, so only meshes with vertices are compared.
    return into.positions.empty() || other.positions.empty() || a.empty() == b.empty();
  };
  if (!same_presence(into.normals, other.normals) || !same_presence(into.uv0, other.uv0) ||
      !same_presence(into.colors, other.colors) || !same_presence(into.tangents, other.tangents) ||
      !same_presence(into.joints, other.joints) || !same_presence(into.weights, other.weights) ||
      !same_presence(into.indices, other.indices)) {
    return MergeError::AttributeMismatch;
  }
  if (into.positions.empty()) {
    into = other;
    return std::nullopt;
  }
  // Taken before the append, which changes the size.
  const auto base = static_cast<std::uint32_t>(into.positions.size());
  const auto append = [](auto& a, const auto& b) { a.insert(a.end(), b.begin(), b.end()); };
  append(into.positions, other.positions);
  append(into.normals, other.normals);
  append(into.uv0, other.uv0);
  append(into.colors, other.colors);
  append(into.tangents, other.tangents);
  append(into.joints, other.joints);
  append(into.weights, other.weights);
  // The other mesh's indices count from its own first vertex. With 4 vertices already here, its 0,
  // 1, 2 become 4, 5, 6.
  for (std::uint32_t i : other.indices) into.indices.push_back(base + i);
  return std::nullopt;
}

std::optional<TangentError> generate_tangents(Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  // The loop below reads three elements at a time, so a remainder would run past the end.
  if (mesh.topology != PrimitiveTopology::TriangleList || mesh.element_count() % 3 != 0) {
    return TangentError::NotTriangles;
  }
  if (n == 0 || mesh.normals.size() != n || mesh.uv0.size() != n) {
    return TangentError::MissingAttribute;
  }
  // Covers indices out of range and other arrays of the wrong length, reported under the same
  // error. The loops below index without further checks.
  if (!is_well_formed(mesh)) return TangentError::MissingAttribute;

  std::vector<glm::vec3> tan(n, glm::vec3(0.0f));
  std::vector<glm::vec3> bitan(n, glm::vec3(0.0f));
  const std::size_t elements = mesh.element_count();
  auto index = [&](std::size_t k) -> std::uint32_t {
    return mesh.indices.empty() ? static_cast<std::uint32_t>(k) : mesh.indices[k];
  };
  for (std::size_t k = 0; k < elements; k += 3) {
    const std::uint32_t i0 = index(k), i1 = index(k + 1), i2 = index(k + 2);
    const glm::vec3 e1 = mesh.positions[i1] - mesh.positions[i0];
    const glm::vec3 e2 = mesh.positions[i2] - mesh.positions[i0];
    const glm::vec2 d1 = mesh.uv0[i1] - mesh.uv0[i0];
    const glm::vec2 d2 = mesh.uv0[i2] - mesh.uv0[i0];
    // Twice the signed area of the triangle in uv space.
    const float det = d1.x * d2.y - d2.x * d1.y;
    // A triangle with no uv area says nothing about the tangent direction.
    if (std::abs(det) < 1e-12f || !std::isfinite(det)) continue;
    const float r = 1.0f / det;
    // Solves e1 = d1.x * t + d1.y * b and the same for e2. With e1 (1, 0, 0), e2 (0, 1, 0), d1
    // (0.5, 0) and d2 (0, 0.5), det is 0.25, t is (2, 0, 0) and b is (0, 2, 0).
    const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
    const glm::vec3 b = (e2 * d1.x - e1 * d2.x) * r;
    if (!finite(t) || !finite(b)) continue;
    for (const std::uint32_t i : {i0, i1, i2}) {
      // Vertices shared by several triangles sum their directions, which smooths the tangent
      // across them.
      tan[i] += t;
      bitan[i] += b;
    }
  }

  std::vector<glm::vec4> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const glm::vec3 normal = mesh.normals[i];
    // Removes the part along the normal so the tangent lies in the surface; this needs unit-length
    // normals.
    const glm::vec3 t = tan[i] - normal * glm::dot(normal, tan[i]);
    const float len = glm::length(t);
    // One such vertex fails the whole mesh, including a vertex that no usable triangle touches,
    // since its sum stays zero. The negated test also catches NaN.
    if (!(len > 1e-8f) || !std::isfinite(len)) return TangentError::Degenerate;
    const glm::vec3 unit = t / len;
    // uv0 runs down the image, and normal maps keep green pointing up the image, so the
    // bitangent cross(normal, tangent) * w must point toward decreasing v.
    const float handedness = glm::dot(glm::cross(normal, unit), bitan[i]) > 0.0f ? -1.0f : 1.0f;
    // In the example above with normal (0, 0, 1), the cross product (0, 1, 0) agrees with the
    // summed bitangent, so w is -1.
    out[i] = glm::vec4(unit, handedness);
  }
  // Stored only once all vertices succeeded, so a failure keeps the earlier tangents.
  mesh.tangents = std::move(out);
  return std::nullopt;
}

}  // namespace eng
