// CPU mesh data: vertex attributes in separate arrays, u32 indices, bounds
// and tangent generation. The renderer uploads a mesh when it is added or
// modified in its asset store.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <vector>

namespace eng {

// Axis-aligned bounding box; empty when min > max.
struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 half_extents() const { return (max - min) * 0.5f; }
};

enum class PrimitiveTopology { TriangleList, LineList };

// Every array other than positions is either empty (absent) or as long as
// positions; indices may be empty for non-indexed drawing.
struct Mesh {
  PrimitiveTopology topology = PrimitiveTopology::TriangleList;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uv0;
  std::vector<glm::vec4> colors;    // linear RGBA, multiplies the base colour
  std::vector<glm::vec4> tangents;  // xyz along +u; cross(normal, xyz) * w points along -v
  std::vector<glm::u16vec4> joints;
  std::vector<glm::vec4> weights;
  std::vector<std::uint32_t> indices;

  std::size_t vertex_count() const { return positions.size(); }
  // Index count when indexed, else vertex count.
  std::size_t element_count() const { return indices.empty() ? positions.size() : indices.size(); }
};

// Attribute arrays agree in length and every index is in range.
bool is_well_formed(const Mesh& mesh);

// Bounds of the positions; none for a mesh without vertices.
std::optional<Aabb> compute_aabb(const Mesh& mesh);

// Per joint, the bind-space bounds of the vertices it moves (weight above 0);
// empty boxes (min > max) for joints that move none. Empty for a mesh without
// joints and weights.
std::vector<Aabb> compute_joint_bounds(const Mesh& mesh);

// World bounds of a skinned mesh posed by `joint_matrices` (bind space to
// world; joints without one stay in place, as the skinned shader draws them):
// every blended vertex lies in the hull of its joints' placed boxes, so the
// union of those boxes holds the whole posed mesh. None when no joint moves a vertex.
std::optional<Aabb> skinned_bounds(const std::vector<Aabb>& joint_bounds,
                                   const std::vector<glm::mat4>& joint_matrices);

// Bakes a rotation or a translation into the vertices (normals and tangents turn too).
void rotate_mesh(Mesh& mesh, const glm::quat& rotation);
void translate_mesh(Mesh& mesh, glm::vec3 offset);

enum class MergeError {
  TopologyMismatch,
  AttributeMismatch,  // one mesh has an attribute the other lacks
  Malformed,          // either mesh fails is_well_formed
};

// Appends `other` to `into` (its indices shifted; two unindexed meshes stay
// unindexed). Leaves `into` untouched on failure.
std::optional<MergeError> merge_mesh(Mesh& into, const Mesh& other);

enum class TangentError {
  NotTriangles,      // topology is not a triangle list, or the count is not a multiple of 3
  MissingAttribute,  // positions, normals or uv0 absent
  Degenerate,        // a vertex gets no usable tangent (zero-area uv or geometry)
};

// Fills mesh.tangents from positions, normals and uv0 (per-triangle uv
// gradients accumulated per vertex, then Gram-Schmidt against the normal).
// Leaves the mesh untouched on failure.
std::optional<TangentError> generate_tangents(Mesh& mesh);

}  // namespace eng
