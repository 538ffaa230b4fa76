// Builders for primitive meshes: every builder gives positions, unit normals,
// uv0 and u32 indices with counter-clockwise front faces, centred on the origin.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <optional>

#include "eng/render/mesh.hpp"

namespace eng {

// Faces get their own vertices (flat normals): 24 vertices, 36 indices.
Mesh cuboid(glm::vec3 size);
inline Mesh cube(float edge) { return cuboid(glm::vec3(edge)); }

// Horizontal plane facing +y, split into (subdivisions + 1)^2 quads.
Mesh plane(glm::vec2 size, std::uint32_t subdivisions = 0);

// Quad in the xy plane facing +z.
Mesh quad(glm::vec2 size);

// Geodesic sphere: each icosahedron edge is cut into subdivisions + 1 parts,
// giving 10 (subdivisions + 1)^2 + 2 shared vertices.
inline constexpr std::uint32_t ICOSPHERE_MAX_VERTICES = 65535;
std::uint64_t icosphere_vertex_count(std::uint32_t subdivisions);
// None when the vertex count would pass ICOSPHERE_MAX_VERTICES (80 or more subdivisions).
std::optional<Mesh> icosphere(float radius, std::uint32_t subdivisions);

// Capsule along y: two hemispheres of `radius` whose centres are
// `half_length` above and below the origin. `latitudes` rings in all
// (rounded up to even, at least 2), `longitudes` segments around (at least 3).
Mesh capsule(float radius, float half_length, std::uint32_t longitudes = 32,
             std::uint32_t latitudes = 16);

// Flat ring in the xy plane facing +z.
Mesh annulus(float inner_radius, float outer_radius, std::uint32_t segments = 32);

// Flat ellipse disc in the xy plane facing +z: a centre vertex and `segments`
// (at least 3) around the rim.
Mesh ellipse(glm::vec2 half_size, std::uint32_t segments = 32);

// Cylinder along y, `resolution` segments around (at least 3) and `segments`
// bands up the side (at least 1); capped adds the top and bottom discs.
Mesh cylinder(float radius, float height, std::uint32_t resolution = 32, std::uint32_t segments = 1,
              bool capped = true);

}  // namespace eng
