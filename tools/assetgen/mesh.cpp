// Solid builders: every shape goes through one emitter that transforms, paints and
// winds its triangles counter-clockwise seen from the side their normals face.
#include "mesh.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillmere::assetgen {
namespace {

// Builds solids as indexed triangles appended to a caller's Mesh. Each shape function either
// drives an Emitter directly or reduces its solid to another shape: rod to cylinder to lathe. The
// Emitter pushes transformed, painted vertices and hands back their indices, from which the shape
// then makes quads and triangles, so vertices come before the faces that use them. Shape functions
// only add to the mesh, so many solids can share one, and append and mesh_bounds work on the
// finished data.
constexpr float TAU = 2.0F * std::numbers::pi_v<float>;

// Places vertices of one shape and keeps the winding consistent with the normals,
// so shapes never need to care about mirrored placements.
class Emitter {
 public:
  // Normals need the inverse transpose, because under uneven scaling the plain matrix would tilt
  // them off their surface. The placement must therefore be invertible: no scale factor may be
  // zero.
  Emitter(Mesh& mesh, const glm::mat4& placement, const Paint& paint)
      : mesh_(mesh),
        placement_(placement),
        normal_matrix_(glm::transpose(glm::inverse(glm::mat3(placement)))),
        paint_(paint) {}

  // Local position, local normal, shape parameters in 0..1.
  std::uint32_t vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 param) {
    Vertex v;
    v.position = glm::vec3(placement_ * glm::vec4(position, 1.0F));
    const glm::vec3 n = normal_matrix_ * normal;
    const float length = glm::length(n);
    // A normal too short to normalise falls back to +Y instead of dividing by almost zero.
    v.normal = length > 1e-12F ? n / length : glm::vec3(0.0F, 1.0F, 0.0F);
    // Clamping keeps a shape inside its own atlas rectangle: origin 0.25 and size 0.5 map param 1
    // to 0.75. With the default uv_size of 0, every vertex lands on uv_origin.
    v.uv = paint_.uv_origin + paint_.uv_size * glm::clamp(param, 0.0F, 1.0F);
    v.color = paint_.color;
    v.joint = paint_.joint;
    mesh_.vertices.push_back(v);
    return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
  }

  // Expects indices returned by vertex(). The references stay valid because only the index list
  // grows here.
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& va = mesh_.vertices[a];
    const auto& vb = mesh_.vertices[b];
    const auto& vc = mesh_.vertices[c];
    const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
    // The squared cross product is (2 * area)^2 after placement. Legs of 0.00001 give 1e-20 and
    // are dropped; the vertices stay in the mesh without a face.
    if (glm::dot(face, face) < 1e-16F) {
      return;  // degenerate: the apex of a closed lathe
    }
    // A mirrored placement reverses the corner order while the transformed normals still point
    // outward, so the two disagree and swapping two corners restores the winding. Summing three
    // normals lets smooth shapes vote as a whole.
    if (glm::dot(face, va.normal + vb.normal + vc.normal) < 0.0F) {
      std::swap(b, c);
    }
    mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
  }

  // Corners go around the rim in either direction. Each half is tested alone, so a quad with two
  // coinciding corners still yields its one real triangle.
  void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    triangle(a, b, c);
    triangle(a, c, d);
  }

 private:
  Mesh& mesh_;
  glm::mat4 placement_;
  glm::mat3 normal_matrix_;
  Paint paint_;
};

}  // namespace

// Undoes the sRGB curve per channel, with alpha fixed at 1. Channels are expected in 0..255: 10
// takes the straight segment to about 0.003, 128 the power curve to about 0.216.
glm::vec4 linear(Srgb c) {
  const auto to_linear = [](int c) {
    const float s = static_cast<float>(c) / 255.0F;
    return s <= 0.04045F ? s / 12.92F : std::pow((s + 0.055F) / 1.055F, 2.4F);
  };
  return {to_linear(c.r), to_linear(c.g), to_linear(c.b), 1.0F};
}

glm::mat4 translate(glm::vec3 offset) {
  glm::mat4 m(1.0F);
  // glm matrices are indexed by column, so m[3] is the translation.
  m[3] = glm::vec4(offset, 1.0F);
  return m;
}

glm::mat4 scale(glm::vec3 factors) {
  return glm::mat4(glm::vec4(factors.x, 0, 0, 0), glm::vec4(0, factors.y, 0, 0),
                   glm::vec4(0, 0, factors.z, 0), glm::vec4(0, 0, 0, 1));
}

// Angles are in radians and each vec4 is a column, the image of one axis. A positive angle turns
// +Y toward +Z here, +Z toward +X in rotate_y and +X toward +Y in rotate_z.
glm::mat4 rotate_x(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, c, s, 0), glm::vec4(0, -s, c, 0),
                   glm::vec4(0, 0, 0, 1));
}

glm::mat4 rotate_y(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return glm::mat4(glm::vec4(c, 0, -s, 0), glm::vec4(0, 1, 0, 0), glm::vec4(s, 0, c, 0),
                   glm::vec4(0, 0, 0, 1));
}

glm::mat4 rotate_z(float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return glm::mat4(glm::vec4(c, s, 0, 0), glm::vec4(-s, c, 0, 0), glm::vec4(0, 0, 1, 0),
                   glm::vec4(0, 0, 0, 1));
}

// Emits 24 vertices for 12 triangles: faces share no corners, since each corner needs a different
// normal per face.
void add_box(Mesh& mesh, const glm::mat4& placement, const Paint& paint) {
  Emitter out(mesh, placement, paint);
  for (int axis = 0; axis < 3; ++axis) {
    for (const float side : {-1.0F, 1.0F}) {
      glm::vec3 normal(0.0F);
      normal[axis] = side;
      const int u_axis = (axis + 1) % 3;
      const int v_axis = (axis + 2) % 3;
      std::uint32_t corner[4];
      for (int k = 0; k < 4; ++k) {
        // k walks the rim as (-,-), (+,-), (+,+), (-,+), the order quad() needs; a zigzag order
        // would fold the face. The walk isn't reversed for the negative side, because triangle()
        // settles the winding.
        const float u = (k == 1 || k == 2) ? 0.5F : -0.5F;
        const float v = (k >= 2) ? 0.5F : -0.5F;
        glm::vec3 p(0.0F);
        p[axis] = 0.5F * side;
        p[u_axis] = u;
        p[v_axis] = v;
        corner[k] = out.vertex(p, normal, {u + 0.5F, 0.5F - v});
      }
      out.quad(corner[0], corner[1], corner[2], corner[3]);
    }
  }
}

void add_box(Mesh& mesh, glm::vec3 centre, glm::vec3 size, const Paint& paint) {
  // Scaling must come first, so it is the right-hand factor: size 2 at centre 5 spans 4..6.
  // Swapped, the centre would be scaled too.
  add_box(mesh, translate(centre) * scale(size), paint);
}

// Each profile edge becomes a band with two vertex rings of its own. Normals are constant along
// the edge and turn with the angle, so the solid is smooth around the axis and creased at profile
// points.
void add_lathe(Mesh& mesh, const glm::mat4& placement, std::span<const ProfilePoint> profile,
               int segments, const Paint& paint) {
  Emitter out(mesh, placement, paint);
  float total = 0.0F;
  for (std::size_t k = 1; k < profile.size(); ++k) {
    // The profile length spreads v by distance: edges of 1, 2 and 1 put v at 1, 0.75, 0.25 and 0.
    total += std::hypot(profile[k].radius - profile[k - 1].radius, profile[k].y - profile[k - 1].y);
  }
  float run = 0.0F;
  for (std::size_t k = 1; k < profile.size(); ++k) {
    const ProfilePoint p0 = profile[k - 1];
    const ProfilePoint p1 = profile[k];
    const float dr = p1.radius - p0.radius;
    const float dy = p1.y - p0.y;
    const float length = std::hypot(dr, dy);
    // Repeated points have no direction to take a normal from. An edge that passes this test also
    // guarantees total is above zero for the divisions below.
    if (length < 1e-9F) {
      continue;
    }
    const float v0 = 1.0F - run / total;
    run += length;
    const float v1 = 1.0F - run / total;
    // Outward normal in the (radius, y) plane, perpendicular to the profile edge.
    const float nr = dy / length;
    // A rising edge (dr 0, dy 1) gives (1, 0), away from the axis; a bottom edge running outward
    // (dr 1, dy 0) gives (0, -1), downward. A profile listed top to bottom would face inward.
    const float ny = -dr / length;
    std::vector<std::uint32_t> ring;
    // The first column is repeated at i == segments, because the seam needs u = 1 where the start
    // has u = 0.
    for (int i = 0; i <= segments; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      const float a = u * TAU;
      const float c = std::cos(a);
      const float s = std::sin(a);
      const glm::vec3 normal(nr * c, ny, nr * s);
      ring.push_back(out.vertex({p0.radius * c, p0.y, p0.radius * s}, normal, {u, v0}));
      ring.push_back(out.vertex({p1.radius * c, p1.y, p1.radius * s}, normal, {u, v1}));
    }
    for (int i = 0; i < segments; ++i) {
      const auto j = static_cast<std::size_t>(2 * i);
      // Even ring entries lie at p0 and odd ones at p1, so j + 2 is the next column. Where a
      // radius is 0 two corners coincide and one half is dropped.
      out.quad(ring[j], ring[j + 2], ring[j + 3], ring[j + 1]);
    }
  }
}

void add_cylinder(Mesh& mesh, const glm::mat4& placement, float radius_bottom, float radius_top,
                  float y0, float y1, int segments, const Paint& paint) {
  // Starting and ending on the axis produces the two caps. y1 must lie above y0 for outward
  // normals. A top radius of 0 makes a cone, as its last edge has no length and is skipped.
  const ProfilePoint profile[] = {{0.0F, y0}, {radius_bottom, y0}, {radius_top, y1}, {0.0F, y1}};
  add_lathe(mesh, placement, profile, segments, paint);
}

void add_rod(Mesh& mesh, glm::vec3 from, glm::vec3 to, float radius, int segments,
             const Paint& paint) {
  const glm::vec3 axis = to - from;
  const float length = glm::length(axis);
  if (length < 1e-9F) {
    return;
  }
  const glm::vec3 y = axis / length;
  // The helper must not be nearly parallel to the rod, or the cross product below would vanish;
  // steep rods use X instead of Y.
  const glm::vec3 helper = std::abs(y.y) < 0.9F ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 x = glm::normalize(glm::cross(helper, y));
  const glm::vec3 z = glm::cross(x, y);
  // Maps local y from 0..length onto the line between the two points, with x and z as unit vectors
  // across it.
  const glm::mat4 basis(glm::vec4(x, 0), glm::vec4(y, 0), glm::vec4(z, 0), glm::vec4(from, 1));
  add_cylinder(mesh, basis, radius, radius, 0.0F, length, segments, paint);
}

void add_sphere(Mesh& mesh, const glm::mat4& placement, int rings, int segments,
                const Paint& paint) {
  Emitter out(mesh, placement, paint);
  std::vector<std::uint32_t> grid;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float polar = v * std::numbers::pi_v<float>;
    for (int i = 0; i <= segments; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      const float a = u * TAU;
      const glm::vec3 p(std::sin(polar) * std::cos(a), std::cos(polar),
                        std::sin(polar) * std::sin(a));
      // On a unit sphere the position is also the normal. Rows run from +Y at v = 0 down to -Y at
      // v = 1.
      grid.push_back(out.vertex(p, p, {u, v}));
    }
  }
  const auto at = [&](int r, int i) {
    return grid[static_cast<std::size_t>(r * (segments + 1) + i)];
  };
  for (int r = 0; r < rings; ++r) {
    for (int i = 0; i < segments; ++i) {
      // All points of row 0 coincide at the top pole, so there only one triangle of each quad
      // survives.
      out.quad(at(r, i), at(r, i + 1), at(r + 1, i + 1), at(r + 1, i));
    }
  }
}

void add_torus(Mesh& mesh, const glm::mat4& placement, float major_radius, float minor_radius,
               int segments, int sides, const Paint& paint) {
  Emitter out(mesh, placement, paint);
  std::vector<std::uint32_t> grid;
  for (int i = 0; i <= segments; ++i) {
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    const float a = u * TAU;
    const glm::vec3 out_dir(std::cos(a), 0.0F, std::sin(a));
    for (int k = 0; k <= sides; ++k) {
      const float v = static_cast<float>(k) / static_cast<float>(sides);
      const float b = v * TAU;
      // Sum of two perpendicular directions, so already unit length. With radii 2 and 0.5, b = 0
      // lies 2.5 from the axis and half a turn later 1.5.
      const glm::vec3 normal = out_dir * std::cos(b) + glm::vec3(0.0F, std::sin(b), 0.0F);
      grid.push_back(out.vertex(out_dir * major_radius + normal * minor_radius, normal, {u, v}));
    }
  }
  const auto at = [&](int i, int k) { return grid[static_cast<std::size_t>(i * (sides + 1) + k)]; };
  for (int i = 0; i < segments; ++i) {
    for (int k = 0; k < sides; ++k) {
      out.quad(at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k + 1));
    }
  }
}

void add_extrusion(Mesh& mesh, const glm::mat4& placement, std::span<const glm::vec2> outline,
                   float x0, float x1, const Paint& paint) {
  Emitter out(mesh, placement, paint);
  // The mean of the outline points serves as the inside reference for side normals and as the hub
  // of the caps. The outline must not be empty and should be convex, so that the centre lies
  // inside every edge.
  glm::vec2 centre(0.0F);
  for (const glm::vec2 p : outline) {
    centre += p;
  }
  centre /= static_cast<float>(outline.size());
  const std::size_t n = outline.size();
  for (std::size_t k = 0; k < n; ++k) {
    const glm::vec2 a = outline[k];
    const glm::vec2 b = outline[(k + 1) % n];
    glm::vec2 normal(b.y - a.y, -(b.x - a.x));
    // An edge from (1,-1) to (1,1) around centre (0,0) gives normal (2,0) and midpoint (1,0); the
    // dot product is positive, so it is kept. Neighbouring points must differ, or there is nothing
    // to normalise.
    if (glm::dot(normal, (a + b) * 0.5F - centre) < 0.0F) {
      normal = -normal;
    }
    normal = glm::normalize(normal);
    // Outline points are (z, y), hence the swapped components here and in the positions.
    const glm::vec3 n3(0.0F, normal.y, normal.x);
    const float v0 = static_cast<float>(k) / static_cast<float>(n);
    const float v1 = static_cast<float>(k + 1) / static_cast<float>(n);
    // The vertex() calls may run in any order; each index still reaches its own corner.
    out.quad(out.vertex({x0, a.y, a.x}, n3, {0, v0}), out.vertex({x1, a.y, a.x}, n3, {1, v0}),
             out.vertex({x1, b.y, b.x}, n3, {1, v1}), out.vertex({x0, b.y, b.x}, n3, {0, v1}));
  }
  for (const float x : {x0, x1}) {
    // The cap at x0 faces -x and the one at x1 faces +x, which requires x0 < x1.
    const glm::vec3 n3(x < x1 ? -1.0F : 1.0F, 0.0F, 0.0F);
    const std::uint32_t mid = out.vertex({x, centre.y, centre.x}, n3, {0.5F, 0.5F});
    for (std::size_t k = 0; k < n; ++k) {
      const glm::vec2 a = outline[k];
      const glm::vec2 b = outline[(k + 1) % n];
      out.triangle(mid, out.vertex({x, a.y, a.x}, n3, {0.5F, 0.5F}),
                   out.vertex({x, b.y, b.x}, n3, {0.5F, 0.5F}));
    }
  }
}

void append(Mesh& into, const Mesh& from) {
  // Must be read before the insert: with 24 vertices present, index 0 of `from` becomes 24. The
  // two meshes must be different objects, as a vector can't insert its own range.
  const auto base = static_cast<std::uint32_t>(into.vertices.size());
  into.vertices.insert(into.vertices.end(), from.vertices.begin(), from.vertices.end());
  for (const std::uint32_t i : from.indices) {
    into.indices.push_back(base + i);
  }
}

Bounds mesh_bounds(const Mesh& mesh) {
  if (mesh.vertices.empty()) {
    return {};
  }
  // Starting from a real vertex keeps the origin out of the box: points at x 2..3 give 2..3, not
  // 0..3.
  Bounds b{mesh.vertices.front().position, mesh.vertices.front().position};
  for (const Vertex& v : mesh.vertices) {
    b.min = glm::min(b.min, v.position);
    b.max = glm::max(b.max, v.position);
  }
  return b;
}

}  // namespace quillmere::assetgen
