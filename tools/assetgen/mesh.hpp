// Triangle meshes built from simple solids: the shapes every generated model is made of.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace quillmere::assetgen {

struct Vertex {
  glm::vec3 position{0.0F};
  glm::vec3 normal{0.0F, 1.0F, 0.0F};
  glm::vec2 uv{0.0F};
  glm::vec4 color{1.0F};
  std::uint16_t joint = 0;  // the one bone a rigid body part follows
};

struct Mesh {
  std::vector<Vertex> vertices{};
  std::vector<std::uint32_t> indices{};
};

// What new vertices get besides their shape: a colour, a rectangle of the
// texture atlas that the shape's own (0..1) parameters are mapped into, a bone.
struct Paint {
  glm::vec4 color{1.0F};
  glm::vec2 uv_origin{0.0F};
  glm::vec2 uv_size{0.0F};
  std::uint16_t joint = 0;
};

struct Bounds {
  glm::vec3 min{0.0F};
  glm::vec3 max{0.0F};
};

// A point of a lathe profile: radius and height, the solid turns it about +Y.
struct ProfilePoint {
  float radius = 0.0F;
  float y = 0.0F;
};

// A colour as authored (sRGB bytes); linear() converts it for vertex colours.
struct Srgb {
  int r = 0;
  int g = 0;
  int b = 0;
};

glm::vec4 linear(Srgb c);

glm::mat4 translate(glm::vec3 offset);
glm::mat4 scale(glm::vec3 factors);
glm::mat4 rotate_x(float angle);
glm::mat4 rotate_y(float angle);
glm::mat4 rotate_z(float angle);

// Axis-aligned unit cube [-0.5, 0.5]^3 through `placement`, flat-shaded.
void add_box(Mesh& mesh, const glm::mat4& placement, const Paint& paint);
// Box from its centre and full size.
void add_box(Mesh& mesh, glm::vec3 centre, glm::vec3 size, const Paint& paint);
// Surface of revolution about local +Y; the profile runs from bottom to top.
// A point of radius 0 closes the solid there.
void add_lathe(Mesh& mesh, const glm::mat4& placement, std::span<const ProfilePoint> profile,
               int segments, const Paint& paint);
// Closed cylinder (or cone frustum) about local +Y from y0 to y1.
void add_cylinder(Mesh& mesh, const glm::mat4& placement, float radius_bottom, float radius_top,
                  float y0, float y1, int segments, const Paint& paint);
// Cylinder between two points.
void add_rod(Mesh& mesh, glm::vec3 from, glm::vec3 to, float radius, int segments,
             const Paint& paint);
// UV sphere of radius 1 through `placement` (an ellipsoid when scaled).
void add_sphere(Mesh& mesh, const glm::mat4& placement, int rings, int segments,
                const Paint& paint);
// Torus about local +Y.
void add_torus(Mesh& mesh, const glm::mat4& placement, float major_radius, float minor_radius,
               int segments, int sides, const Paint& paint);
// Straight extrusion along local x from x0 to x1 of a closed (z, y) outline
// given counter-clockwise seen from +x, with flat end caps.
void add_extrusion(Mesh& mesh, const glm::mat4& placement, std::span<const glm::vec2> outline,
                   float x0, float x1, const Paint& paint);

void append(Mesh& into, const Mesh& from);
Bounds mesh_bounds(const Mesh& mesh);

}  // namespace quillmere::assetgen
