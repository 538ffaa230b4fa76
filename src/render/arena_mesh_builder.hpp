// The start-up toolkit that assembles the arena, its trims and the map dressing into a few large
// static meshes from axis-aligned quads and boxes, and the mip chains of the textures the
// program decodes itself.
#pragma once

#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "arena/arena.hpp"
#include "eng/asset/image.hpp"
#include "eng/render/mesh.hpp"

namespace quillmere::render {

// Five lists that grow together; every quad appends four vertices and six indices and shares
// nothing with its neighbours (flat normals, its own texture coordinates).
struct ArenaMeshBuilder {
  std::vector<glm::vec3> positions;  // metres, world space
  std::vector<glm::vec3> normals;    // unit, along one axis
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;  // linear RGBA, alpha 1
  std::vector<std::uint32_t> indices;

  std::size_t quad_count() const { return positions.size() / 4; }
};

// Corner k has `plane` on `axis`, point k's u on (axis + 1) mod 3 and its v on (axis + 2) mod 3.
// An axis of 3 or more stops the program.
std::array<glm::vec3, 4> quad_on_axis_plane(const std::array<glm::vec2, 4>& points,
                                            std::uint32_t axis, float plane);

// One arena face as a quad in its box colour, textured in world space: one repeat per `tile`
// metres, so neighbouring faces line up.
void add_face(ArenaMeshBuilder& builder, const arena::PaintSurface& face, float tile);

// The five faces of a box other than its bottom, each with the whole texture, counter-clockwise
// seen from outside.
void add_box(ArenaMeshBuilder& builder, glm::vec3 min, glm::vec3 max, glm::vec3 colour);

// One platform edge: posts every 2 m standing outside it and a 0.32 m lip along its foot.
struct EdgeTrim {
  float start = 0.0f;  // along the edge, metres
  float end = 0.0f;
  float bottom = 0.0f;
  float top = 0.0f;  // of the posts
  ArenaMeshBuilder* posts = nullptr;
  ArenaMeshBuilder* lips = nullptr;
};

// The edge runs along x at z = edge; `outward` is +1 or -1.
void add_edge_trim_x(const EdgeTrim& trim, float edge, float outward);
// The edge runs along z at x = edge.
void add_edge_trim_z(const EdgeTrim& trim, float edge, float outward);

// A triangle list with positions, normals, uv0 and colours, and tangents when asked for (the
// normal-mapped meshes). Consumes the builder.
eng::Mesh finish_arena_mesh(ArenaMeshBuilder&& builder, bool tangents);

// Appends the mip chain of an RGBA8 image of one level: each level averages 2 x 2 texels of the
// last in their stored bytes (rounded down, whatever the colour space). No chain for a width
// below 2; it ends at a level of height 1 or after a level made from a width below 4, so 1024 x
// 1024 gets 11 levels and 4 x 16 three. Images without pixels come back unchanged.
eng::Image build_mip_chain(eng::Image image);

}  // namespace quillmere::render
