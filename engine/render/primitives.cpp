// Primitive mesh builders.
#include "eng/render/primitives.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <unordered_map>
#include <utility>

namespace eng {

namespace {

// Builds indexed triangle meshes for simple solids and flat shapes, with positions, unit normals
// and uv0. Builders add vertices through add_vertex, which keeps the three arrays in step, and
// then append indices that wind counter-clockwise seen from the front. The capsule and the
// cylinder's side are stacks of rings from add_ring, stitched from top to bottom; the icosphere
// instead merges equal grid points through a map. Segment counts too low to close a shape are
// raised, while sizes and radii are used as given.
constexpr float TAU = glm::two_pi<float>();

// Appends the quad a-b-c-d (counter-clockwise seen from the front) as two triangles.
void add_quad(std::vector<std::uint32_t>& out, std::uint32_t a, std::uint32_t b, std::uint32_t c,
              std::uint32_t d) {
  // Both triangles share the a-c diagonal and keep the corner order, so they face the same way.
  out.insert(out.end(), {a, b, c, a, c, d});
}

// The only place that grows the vertex arrays. Adding to one array alone would break the equal
// lengths a Mesh requires.
void add_vertex(Mesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  mesh.positions.push_back(position);
  mesh.normals.push_back(normal);
  mesh.uv0.push_back(uv);
}

// The index the next add_vertex will fill, so it has to be read before the vertices it stands for
// are added.
std::uint32_t next_index(const Mesh& mesh) {
  return static_cast<std::uint32_t>(mesh.positions.size());
}

struct CubeFace {
  glm::vec3 normal, u, v;  // u x v == normal, so u-then-v corners wind counter-clockwise
};

// On the four side faces v is +y, so textures stand upright there. A changed row must keep u x v
// == normal, or that face turns inside out.
constexpr std::array<CubeFace, 6> CUBE_FACES{{
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
}};

}  // namespace

// Uses 24 vertices rather than 8: corners are repeated per face because each face needs its own
// normal and uv.
Mesh cuboid(glm::vec3 size) {
  const glm::vec3 half = size * 0.5f;
  Mesh mesh;
  for (const CubeFace& face : CUBE_FACES) {
    const std::uint32_t base = next_index(mesh);
    // Componentwise products scale each axis by its half size. For size (2, 4, 6) the +x face gets
    // centre (1, 0, 0), u (0, 0, -3) and v (0, 2, 0).
    const glm::vec3 centre = face.normal * half;
    const glm::vec3 u = face.u * half;
    const glm::vec3 v = face.v * half;
    add_vertex(mesh, centre - u - v, face.normal, {0, 1});
    add_vertex(mesh, centre + u - v, face.normal, {1, 1});
    add_vertex(mesh, centre + u + v, face.normal, {1, 0});
    add_vertex(mesh, centre - u + v, face.normal, {0, 0});
    add_quad(mesh.indices, base, base + 1, base + 2, base + 3);
  }
  return mesh;
}

Mesh plane(glm::vec2 size, std::uint32_t subdivisions) {
  // Subdivisions count the cuts, not the cells: 0 still gives one cell, and 1 gives 2 x 2 cells
  // with 3 x 3 vertices.
  const std::uint32_t cells = subdivisions + 1;
  const std::uint32_t row = cells + 1;
  Mesh mesh;
  for (std::uint32_t j = 0; j < row; ++j) {
    for (std::uint32_t i = 0; i < row; ++i) {
      const glm::vec2 t{float(i) / float(cells), float(j) / float(cells)};
      add_vertex(mesh, {(t.x - 0.5f) * size.x, 0.0f, (t.y - 0.5f) * size.y}, {0, 1, 0}, t);
    }
  }
  // Rows run toward +z, so from above (looking down -y) i-then-j is clockwise.
  for (std::uint32_t j = 0; j < cells; ++j) {
    for (std::uint32_t i = 0; i < cells; ++i) {
      const std::uint32_t a = j * row + i;
      // With 3 vertices per row, the cell at j = 1, i = 0 has a = 3 and becomes the quad 3, 6, 7,
      // 4.
      add_quad(mesh.indices, a, a + row, a + row + 1, a + 1);
    }
  }
  return mesh;
}

// Stands in the xy plane facing +z, with v = 0 along the top edge.
Mesh quad(glm::vec2 size) {
  const glm::vec2 h = size * 0.5f;
  Mesh mesh;
  add_vertex(mesh, {-h.x, -h.y, 0}, {0, 0, 1}, {0, 1});
  add_vertex(mesh, {h.x, -h.y, 0}, {0, 0, 1}, {1, 1});
  add_vertex(mesh, {h.x, h.y, 0}, {0, 0, 1}, {1, 0});
  add_vertex(mesh, {-h.x, h.y, 0}, {0, 0, 1}, {0, 0});
  add_quad(mesh.indices, 0, 1, 2, 3);
  return mesh;
}

// With m segments per icosahedron edge there are 12 corners, 30(m - 1) points inside edges and
// 10(m - 1)(m - 2) inside faces, which sums to 10m² + 2: 12 for m = 1, 42 for m = 2.
std::uint64_t icosphere_vertex_count(std::uint32_t subdivisions) {
  const std::uint64_t m = std::uint64_t(subdivisions) + 1;
  return 10 * m * m + 2;
}

namespace {

constexpr float PHI = 1.6180339887498949f;

// These corners are not of unit length; icosphere normalizes after interpolating between them.
constexpr std::array<glm::vec3, 12> ICOSAHEDRON_VERTICES{{
    {-1, PHI, 0},
    {1, PHI, 0},
    {-1, -PHI, 0},
    {1, -PHI, 0},
    {0, -1, PHI},
    {0, 1, PHI},
    {0, -1, -PHI},
    {0, 1, -PHI},
    {PHI, 0, -1},
    {PHI, 0, 1},
    {-PHI, 0, -1},
    {-PHI, 0, 1},
}};

// Corner order matters: icosphere carries it into the small triangles, so a reversed entry would
// face inward.
constexpr std::array<std::array<std::uint8_t, 3>, 20> ICOSAHEDRON_FACES{{
    {0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
    {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
    {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1},
}};

// A grid point on the icosahedron named by its corners and integer weights,
// so points on shared edges and corners get one key from every face.
std::uint64_t lattice_key(std::array<std::pair<std::uint32_t, std::uint32_t>, 3> parts) {
  // Zero weights sort last and the others by corner, so the order in which a face lists its
  // corners does not matter.
  std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
    return std::pair(a.second == 0, a.first) < std::pair(b.second == 0, b.first);
  });
  std::uint64_t key = 0;
  for (const auto& [corner, weight] : parts) {
    // Each part takes 12 bits: corner 11 with weight 255 gives 12 * 256 + 255 = 3327, below 4096.
    // Weights up to 255 stay clear of the corner's bits, which bounds how fine a grid these keys
    // can name. A zero weight drops its corner, so the middle of edge 0-5 has the same key from
    // both faces that share it.
    key = key * 4096 + (weight == 0 ? 0 : (corner + 1) * 256 + weight);
  }
  return key;
}

}  // namespace

std::optional<Mesh> icosphere(float radius, std::uint32_t subdivisions) {
  // Checked before anything is allocated, so an excessive request costs nothing.
  if (icosphere_vertex_count(subdivisions) > ICOSPHERE_MAX_VERTICES) return std::nullopt;
  const std::uint32_t m = subdivisions + 1;
  Mesh mesh;
  std::unordered_map<std::uint64_t, std::uint32_t> known;
  // A square table of which only the slots with i + j <= m are used; each face overwrites them
  // with its own indices.
  std::vector<std::uint32_t> grid((m + 1) * (m + 1));
  auto at = [&](std::uint32_t i, std::uint32_t j) -> std::uint32_t& {
    return grid[i * (m + 1) + j];
  };
  for (const auto& face : ICOSAHEDRON_FACES) {
    for (std::uint32_t i = 0; i <= m; ++i) {
      for (std::uint32_t j = 0; i + j <= m; ++j) {
        const std::uint32_t w0 = m - i - j;
        const std::uint64_t key = lattice_key({{{face[0], w0}, {face[1], i}, {face[2], j}}});
        // The candidate index is stored only when the key is new, and add_vertex then fills
        // exactly that slot.
        auto [it, fresh] = known.try_emplace(key, next_index(mesh));
        if (fresh) {
          const glm::vec3 p = ICOSAHEDRON_VERTICES[face[0]] * float(w0) +
                              ICOSAHEDRON_VERTICES[face[1]] * float(i) +
                              ICOSAHEDRON_VERTICES[face[2]] * float(j);
          const glm::vec3 n = glm::normalize(p);
          // Rounding can push n.y slightly past 1, where acos would return NaN; hence the clamp.
          const glm::vec2 uv{std::atan2(n.z, n.x) / TAU + 0.5f,
                             std::acos(std::clamp(n.y, -1.0f, 1.0f)) / glm::pi<float>()};
          add_vertex(mesh, n * radius, n, uv);
        }
        at(i, j) = it->second;
      }
    }
    for (std::uint32_t i = 0; i < m; ++i) {
      for (std::uint32_t j = 0; i + j < m; ++j) {
        mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i + 1, j), at(i, j + 1)});
        // Each grid cell has an upright triangle, but the last one in a row has no inverted
        // partner. For m = 2 a face gets 3 upright and 1 inverted, m * m in total.
        if (i + j + 1 < m) {
          mesh.indices.insert(mesh.indices.end(), {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
        }
      }
    }
  }
  return mesh;
}

namespace {

// One ring of `longitudes + 1` vertices (the seam is doubled for uv) at
// height y; `normal_y` and `ring` give the unit normal's vertical and radial parts.
void add_ring(Mesh& mesh, std::uint32_t longitudes, float y, float radius, float normal_y,
              float normal_radial, float v) {
  // The last vertex repeats the first position with u = 1, so the final segment does not run its
  // texture backwards to u = 0.
  for (std::uint32_t k = 0; k <= longitudes; ++k) {
    const float u = float(k) / float(longitudes);
    // Angle runs from +z toward +x so that rows wind counter-clockwise seen from outside.
    const float a = u * TAU;
    const glm::vec3 dir{std::sin(a), 0.0f, std::cos(a)};
    add_vertex(mesh, {dir.x * radius, y, dir.z * radius},
               glm::normalize(glm::vec3(dir.x * normal_radial, normal_y, dir.z * normal_radial)),
               {u, v});
  }
}

// Joins ring `upper` to ring `lower` (each longitudes + 1 vertices).
void join_rings(Mesh& mesh, std::uint32_t upper, std::uint32_t lower, std::uint32_t longitudes) {
  // Stops one short of the ring's last vertex, as k + 1 already reaches the seam copy. Both rings
  // must have the same number of longitudes.
  for (std::uint32_t k = 0; k < longitudes; ++k) {
    add_quad(mesh.indices, upper + k, lower + k, lower + k + 1, upper + k + 1);
  }
}

}  // namespace

Mesh capsule(float radius, float half_length, std::uint32_t longitudes, std::uint32_t latitudes) {
  longitudes = std::max(longitudes, 3u);
  // Latitudes are shared between the two caps and rounded up: 5 gives 3 bands per cap, and 0 still
  // gives 1.
  const std::uint32_t per_cap = std::max((latitudes + 1) / 2, 1u);
  const float total = 2.0f * (half_length + radius);
  Mesh mesh;
  const std::uint32_t ring = longitudes + 1;
  // Rows from the top pole down to the bottom pole; the two equator rows bound the side.
  std::uint32_t rows = 0;
  for (int cap = 0; cap < 2; ++cap) {
    const float centre = cap == 0 ? half_length : -half_length;
    for (std::uint32_t r = 0; r <= per_cap; ++r) {
      // Phi goes from 0 at the top to pi at the bottom, and both caps include the equator. With
      // per_cap = 2 the rows lie at 0, 45, 90 and 90, 135, 180 degrees; the two at 90 differ only
      // in height and v, and joining them makes the straight side.
      const float phi = (float(r) + float(cap * per_cap)) / float(2 * per_cap) * glm::pi<float>();
      const float y = centre + radius * std::cos(phi);
      add_ring(mesh, longitudes, y, radius * std::sin(phi), std::cos(phi), std::sin(phi),
               (half_length + radius - y) / total);
      ++rows;
    }
  }
  for (std::uint32_t r = 0; r + 1 < rows; ++r) {
    const std::uint32_t upper = r * ring, lower = (r + 1) * ring;
    // A pole ring has practically no radius, so one of the two triangles in each quad would have
    // no area and is left out. There are at least 4 rows, so the first and last bands are never
    // the same one.
    if (r == 0) {  // top pole: one triangle per segment
      for (std::uint32_t k = 0; k < longitudes; ++k) {
        mesh.indices.insert(mesh.indices.end(), {upper + k, lower + k, lower + k + 1});
      }
    } else if (r + 2 == rows) {  // bottom pole
      for (std::uint32_t k = 0; k < longitudes; ++k) {
        mesh.indices.insert(mesh.indices.end(), {upper + k, lower + k, upper + k + 1});
      }
    } else {
      join_rings(mesh, upper, lower, longitudes);
    }
  }
  return mesh;
}

Mesh annulus(float inner_radius, float outer_radius, std::uint32_t segments) {
  segments = std::max(segments, 3u);
  Mesh mesh;
  for (std::uint32_t k = 0; k <= segments; ++k) {
    const float a = float(k) / float(segments) * TAU;
    const glm::vec2 dir{std::cos(a), std::sin(a)};
    // The ratio shrinks the inner rim's uv so the texture lies flat across the ring: radii 1 and 4
    // put the inner rim at 0.375 to 0.625. The floor avoids dividing by zero.
    const float inner_t = inner_radius / std::max(outer_radius, 1e-6f);
    add_vertex(mesh, glm::vec3(dir * outer_radius, 0.0f), {0, 0, 1},
               {0.5f + 0.5f * dir.x, 0.5f - 0.5f * dir.y});
    add_vertex(mesh, glm::vec3(dir * inner_radius, 0.0f), {0, 0, 1},
               {0.5f + 0.5f * inner_t * dir.x, 0.5f - 0.5f * inner_t * dir.y});
  }
  for (std::uint32_t k = 0; k < segments; ++k) {
    // Outer and inner vertices alternate, so segment 1 joins 3, 2, 4, 5. The extra pair at the end
    // closes the ring without a modulo.
    const std::uint32_t outer = 2 * k, inner = 2 * k + 1;
    add_quad(mesh.indices, inner, outer, outer + 2, inner + 2);
  }
  return mesh;
}

Mesh ellipse(glm::vec2 half_size, std::uint32_t segments) {
  segments = std::max(segments, 3u);
  Mesh mesh;
  add_vertex(mesh, glm::vec3(0.0f), {0, 0, 1}, {0.5f, 0.5f});
  for (std::uint32_t k = 0; k < segments; ++k) {
    const float a = float(k) / float(segments) * TAU;
    const glm::vec2 dir{std::cos(a), std::sin(a)};
    add_vertex(mesh, glm::vec3(dir * half_size, 0.0f), {0, 0, 1},
               {0.5f + 0.5f * dir.x, 0.5f - 0.5f * dir.y});
  }
  for (std::uint32_t k = 0; k < segments; ++k) {
    // The rim has no repeated vertex, so the modulo closes the fan: with 4 segments the last
    // triangle is 0, 4, 1.
    mesh.indices.insert(mesh.indices.end(), {0u, 1 + k, 1 + (k + 1) % segments});
  }
  return mesh;
}

Mesh cylinder(float radius, float height, std::uint32_t resolution, std::uint32_t segments,
              bool capped) {
  resolution = std::max(resolution, 3u);
  segments = std::max(segments, 1u);
  const float half = height * 0.5f;
  const std::uint32_t ring = resolution + 1;
  Mesh mesh;
  for (std::uint32_t s = 0; s <= segments; ++s) {
    const float t = float(s) / float(segments);
    // The side normal is purely radial, and v runs from 0 at the top to 1 at the bottom.
    add_ring(mesh, resolution, half - t * height, radius, 0.0f, 1.0f, t);
  }
  for (std::uint32_t s = 0; s < segments; ++s)
    join_rings(mesh, s * ring, (s + 1) * ring, resolution);
  if (!capped) return mesh;
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap == 0 ? half : -half;
    const glm::vec3 normal{0.0f, cap == 0 ? 1.0f : -1.0f, 0.0f};
    // Caps get their own rim vertices, since sharing the side's would give them its radial
    // normals.
    const std::uint32_t base = next_index(mesh);
    for (std::uint32_t k = 0; k < resolution; ++k) {
      const float a = float(k) / float(resolution) * TAU;
      const glm::vec2 dir{std::sin(a), std::cos(a)};
      add_vertex(mesh, {dir.x * radius, y, dir.y * radius}, normal,
                 {0.5f + 0.5f * dir.x, 0.5f + 0.5f * dir.y * normal.y});
    }
    // Angles run counter-clockwise seen from above, so the bottom fan is reversed.
    for (std::uint32_t k = 1; k + 1 < resolution; ++k) {
      // The fan starts at a rim vertex instead of a centre, giving resolution - 2 triangles per
      // cap, 6 for a resolution of 8.
      if (cap == 0) {
        mesh.indices.insert(mesh.indices.end(), {base, base + k, base + k + 1});
      } else {
        mesh.indices.insert(mesh.indices.end(), {base, base + k + 1, base + k});
      }
    }
  }
  return mesh;
}

}  // namespace eng
